// Heap allocations in a running battle's frames, counted by the benchmarks' global
// operator new linked into this program: a battle made ready at load must run without
// allocating. Its own program, so that no other suite pays for the counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BattleFixture.h"
#include "battle/GameEffectManager.h"
#include "battle/GameTowerActor.h"
#include "battle/LineController.h"
#include "engine/Engine.h"
#include "engine/Gestures.h"
#include "engine/LogSink.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "framework/JobUtils.h"
#include "framework/PoolManager.h"
#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "services/IStaticDelegate.h"
#include "services/StaticModule.h"

namespace {
// Hit effects out of their pool now.
std::size_t ShowingHits() {
    const ObjectRecycler* pool =
        PoolManager::Instance()->GetRecycler(GameEffectManager::ChildHitEffectName);
    std::size_t out = 0;
    for (const auto& copy : pool->GetObjectList()) out += copy && !copy->IsAvailabe();
    return out;
}
}  // namespace

namespace {

using bench::AllocationsIn;
using namespace actors;

// The counter itself: a check that cannot see allocations would pass anything.
TEST(FrameAllocationsTest, TheCounterSeesAnAllocation) {
    std::string* s = nullptr;
    EXPECT_EQ(AllocationsIn([&] { s = new std::string(64, 'x'); }), 2u);
    delete s;
}

// Troops sent on every line, meeting head-on, reinforcing and striking, lines broken and
// laid again, a building captured, delays and tweens started as the game's own are (a
// handle and a callback captured, a hop's sequence): after the first frames, nothing
// allocates.
TEST_F(BattleTest, ARunningBattleAllocatesNothingPerFrame) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build gives every coroutine a frame of its own";
#endif
    Play({{1, Camp, Player, 40, -1.5f, -3},
          {2, Camp, Player, 20, 1.5f, -3},
          {3, Camp, AiA, 40, 0, 3, 64, 0},
          {4, Camp, Neutral, 3, 2.5f, 0},
          {5, Tower, AiA, 20, -2.5f, 0}});
    Lay(1, 3);
    Lay(2, 4);
    // Past the first frames, the app's own two-second opening count (analytics) and the
    // tower's first strikes, whose sounds' waits take their first coroutine frames.
    RunFor(4.0);
    auto& tweens = engine::Engine::Get().tweens();
    int delaysRun = 0, tweensEnded = 0, hopsDone = 0;
    float value = 0;
    std::function<void()> onHop = [&hopsDone] { ++hopsDone; };
    const std::uint64_t made = AllocationsIn([&] {
        for (int frame = 0; frame < 6 * 60; ++frame) {
            if (frame == 120) Lines().BreakLine(Lines().AllLines().front());
            if (frame == 150) LineController::Instance()->CreateLineObj(Actor(1), Actor(2));
            if (frame % 40 == 10) {
                JobUtils::Delay(0.25f, [self = engine::MakeWeak(Actor(1)), &delaysRun, onHop] {
                    if (self) ++delaysRun;
                });
                tweens.To([&value] { return value; }, [&value](float v) { value = v; }, 1.f, 0.3f)
                    .SetTarget(Actor(1))
                    .OnComplete([&tweensEnded, onHop] { ++tweensEnded; });
                tweens.Sequence()
                    .Append(tweens.To([&value] { return value; }, [&value](float v) { value = v; },
                                      2.f, 0.1f))
                    .Append(tweens.To([&value] { return value; }, [&value](float v) { value = v; },
                                      0.f, 0.1f))
                    .AppendCallback(onHop);
            }
            RunFor(1.0 / 60.0);
        }
    });
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(delaysRun, 9);
    EXPECT_EQ(tweensEnded, 9);
    EXPECT_EQ(hopsDone, 9);
    EXPECT_GT(Actors().NowLevelActorChilds().size(), 0u) << "troops were under way";
    EXPECT_NE(Actor(4)->Owner(), Neutral) << "the neutral was captured in the counted frames";
}

// The battle's first second, counted from its first frame: the first drag of a line
// through the pointer, the first troops meeting head-on (their hit effects), a tower's
// first bolt and its sound. Each of these filled something from empty before.
TEST_F(BattleTest, TheFirstDragHitAndStrikeAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build gives every coroutine a frame of its own";
#endif
    // Five pairs of opposite lines: more hits at once than a pool's first copies.
    std::vector<ActorSpec> level;
    for (int i = 0; i < 5; ++i) {
        const float x = -2.4f + 1.2f * static_cast<float>(i);
        level.push_back({2 * i + 1, Camp, Player, 30, x, -2});
        level.push_back({2 * i + 2, Camp, AiA, 30, x, 0.4f, 64, 0});
    }
    level.push_back({11, Camp, Neutral, 2, -1.8f, -3.5f});
    level.push_back({12, Tower, AiA, 20, -1.8f, -0.8f, 64, 0});
    Play(level);
    for (int p = 1; p <= 9; p += 2) {
        Lay(p, p + 1);
        Lay(p + 1, p);
    }
    engine::GestureQueue drag;
    drag.Drag({-2.4f, -2}, {-1.8f, -3.5f});
    std::size_t hits = 0;
    const std::uint64_t made = AllocationsIn([&] {
        // Short of the app's two-second opening count, which is not the battle's.
        for (int frame = 0; frame < 100; ++frame) {
            drag.FeedFrame(tw.engine());
            RunFor(1.0 / 60.0);
            hits = std::max(hits, ShowingHits());
        }
    });
    EXPECT_EQ(made, 0u);
    EXPECT_GT(hits, 4u) << "troops met head-on, more at once than a pool's first copies";
    const auto* tower = dynamic_cast<GameTowerActor*>(Actor(12));
    ASSERT_TRUE(tower && tower->lightAttack);
    EXPECT_GT(tower->lightAttack->Points().size(), 2u) << "the tower struck";
    bool dragged = false;
    for (const LineModelPtr& l : Lines().AllLines())
        dragged |= l->beginGameActor == Actor(1) && l->endGameActor == Actor(11);
    EXPECT_TRUE(dragged) << "the drag laid a line";
}

// The analytics events of the level's end and of the chest build nothing while no service
// keeps events (a run without a user folder); once one does, the event is still sent.
TEST(FrameAllocationsTest, AnalyticsEventsNobodyKeepsAllocateNothing) {
    TestWorld world;
    platform::EventLogFile::SetFolder({});
    IStaticDelegate::Statics();  // the services are made at start-up
    struct Case {
        const char* what;
        void (*send)();
    };
    for (const Case& c : {Case{"a level completed", [] { StaticModule::CompletedStage(7); }},
                          Case{"a level failed", [] { StaticModule::FailedStage(7, "Fail"); }},
                          Case{"the chest shown", [] { StaticModule::LuckyChestShow(); }}}) {
        SCOPED_TRACE(c.what);
        platform::EventLogFile::SetFolder({});
        EXPECT_EQ(AllocationsIn(c.send), 0u);
        TempDir folder;
        platform::EventLogFile::SetFolder(folder.Path());
        EXPECT_GT(AllocationsIn(c.send), 0u) << "a service that keeps events is sent it";
        EXPECT_TRUE(std::filesystem::exists(platform::AppsFlyer::FilePath()));
        platform::AppsFlyer::Reset();
        platform::EventLogFile::SetFolder({});
    }
}

// Lines within the room made at load take no allocation, dropped lines give their room
// back, and a line past the room still gets written.
TEST(FrameAllocationsTest, ReservedLogLinesAllocateNothing) {
    struct Case {
        const char* what;
        std::size_t capacity, reserved, written;
        bool allocates;
    };
    for (const Case& c :
         {Case{"within the room", 100, 10, 10, false},
          Case{"dropping the oldest", 10, 10, 40, false}, Case{"past the room", 100, 4, 8, true}}) {
        SCOPED_TRACE(c.what);
        engine::LogSink log(c.capacity);
        log.SetEcho(false);
        log.Reserve(c.reserved, 64);
        const std::string text(40, 'l');
        const std::uint64_t made = AllocationsIn([&] {
            for (std::size_t i = 0; i < c.written; ++i) log.Write(engine::LogType::Log, text);
        });
        EXPECT_EQ(made > 0, c.allocates) << made;
        EXPECT_EQ(log.Lines().back().text, text);
    }
}

}  // namespace
