/*
 * Runs coroutines on a component in a stepped world and checks in which frame each wait resumes
 * and what ends a routine early. A routine runs at once up to its first wait, then the scheduler
 * resumes it during later steps. The scheduler's count must return to zero, which shows that
 * finished, failed and stopped routines are all dropped.
 */
#include "engine/Coroutine.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/World.h"

namespace {

struct Host : engine::Component {};

// The log is held by reference across the wait, so it must outlive the routine.
engine::Routine Child(std::vector<std::string>& log) {
    log.push_back("child-start");
    co_await engine::Wait::NextFrame();
    log.push_back("child-end");
}

engine::Routine Parent(std::vector<std::string>& log, engine::Time& time) {
    log.push_back("start@" + std::to_string(time.frameCount()));
    co_await engine::Wait::NextFrame();
    log.push_back("next@" + std::to_string(time.frameCount()));
    co_await engine::Wait::Seconds(0.5f);
    log.push_back("seconds@" + std::to_string(time.frameCount()));
    co_await Child(log);
    log.push_back("after-child@" + std::to_string(time.frameCount()));
    co_await engine::Wait::EndOfFrame();
    log.push_back("eof@" + std::to_string(time.frameCount()));
}

TEST(CoroutineTest, WaitsResumeOnTheRightFrames) {
    TestWorld tw;
    std::vector<std::string> log;
    auto* host = tw.world().CreateGameObject("host")->AddComponent<Host>();
    tw.Step(0.25);  // frame 1, game time 0 (the first frame has no delta)
    host->StartCoroutine(Parent(log, tw.engine().time()));
    EXPECT_EQ(log, (std::vector<std::string>{"start@1"})) << "the first step runs at once";
    tw.Step(0.25);  // frame 2 (0.25 s): next frame; then waits until 0.75 s
    tw.Step(0.25);  // frame 3 (0.5 s)
    EXPECT_EQ(log.back(), "next@2");
    tw.Step(0.25);  // frame 4 (0.75 s)
    // The child's first part runs in the frame that awaits it; only its own wait costs a frame.
    EXPECT_EQ(log.back(), "child-start");
    tw.Step(0.25);  // frame 5: child resumes, parent continues and waits for this frame's end
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "next@2", "seconds@4", "child-start",
                                             "child-end", "after-child@5", "eof@5"}));
    EXPECT_EQ(tw.engine().scheduler().Count(), 0u);
}

TEST(CoroutineTest, RealSecondsIgnoreTimeScaleAndGameSecondsFollowIt) {
    TestWorld tw;
    auto* host = tw.world().CreateGameObject("host")->AddComponent<Host>();
    bool realDone = false, gameDone = false;
    // The closure is kept in a variable because a coroutine lambda reads its captures through the
    // closure object, which must still exist when the routine resumes.
    auto real = [&]() -> engine::Routine {
        co_await engine::Wait::RealSeconds(1);
        realDone = true;
    };
    auto game = [&]() -> engine::Routine {
        co_await engine::Wait::Seconds(1);
        gameDone = true;
    };
    tw.engine().time().SetTimeScale(0);
    host->StartCoroutine(real());
    host->StartCoroutine(game());
    tw.RunFor(1.2, 0.1);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(gameDone);
    // Game time stood still until here, so the one second wait is only now counted down.
    tw.engine().time().SetTimeScale(1);
    tw.RunFor(1.2, 0.1);
    EXPECT_TRUE(gameDone);
}

TEST(CoroutineTest, RoutinesStopWithTheirOwnerAndExceptionsAreLogged) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("host");
    auto* host = go->AddComponent<Host>();
    int ticks = 0;
    auto forever = [&]() -> engine::Routine {
        for (;;) {
            ++ticks;
            co_await engine::Wait::NextFrame();
        }
    };
    host->StartCoroutine(forever());
    tw.Step();
    go->SetActive(false);  // deactivation stops routines, as engines do
    tw.RunFor(0.1);
    // One count from the start and one from the single step; none while inactive.
    EXPECT_EQ(ticks, 2);

    go->SetActive(true);
    auto thrower = []() -> engine::Routine {
        co_await engine::Wait::NextFrame();
        throw std::runtime_error("boom");
    };
    host->StartCoroutine(thrower());
    tw.Step();
    EXPECT_TRUE(tw.Logged(engine::LogType::Exception, "boom"));
    // Zero also shows that activating the object again did not bring back the stopped routine.
    EXPECT_EQ(tw.engine().scheduler().Count(), 0u);

    host->StartCoroutine(forever());
    tw.world().Destroy(go);
    tw.RunFor(0.1);
    EXPECT_EQ(tw.engine().scheduler().Count(), 0u);
}

}  // namespace
