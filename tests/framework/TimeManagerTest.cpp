/*
 * Checks countdown timers that survive a restart of the app. TimeItem::Create with a length saves
 * the start and length under the id and registers the item with the time manager, which counts it
 * down as the world runs. Create with the id alone rebuilds the item from storage and works out
 * what is left from the wall clock.
 */
#include "framework/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "framework/Storage.h"

namespace {

using Veyloft::Time::TimeItem;
using Veyloft::Time::TimeManager;

bool Registered(const std::shared_ptr<TimeItem>& item) {
    const auto& items = TimeManager::Instance()->Items();
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Quarter-second frames add up to whole seconds exactly.
constexpr double kFrame = 0.25;

TEST(TimeManagerTest, CountsDownOncePerSecondAndExpiresOnce) {
    TestWorld w;
    w.Step();  // the first frame has no length
    auto item = TimeItem::Create("chest", 3);
    int expired = 0;
    item->OnExpire.Add([&] { ++expired; });
    EXPECT_TRUE(Registered(item));

    w.RunFor(2, kFrame);
    EXPECT_EQ(item->RemainTime, 1);
    EXPECT_FALSE(item->IsExpire());
    // One second was left, so adding one makes 2, and the next two seconds end exactly at zero.
    item->AddRemainTime(1);
    w.RunFor(2, kFrame);
    EXPECT_EQ(item->RemainTime, 0);
    EXPECT_TRUE(item->IsExpire());
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(Registered(item));
    // Running on shows that the expired item neither goes below zero nor raises OnExpire again.
    w.RunFor(3, kFrame);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(item->RemainTime, 0);
}

TEST(TimeManagerTest, RestoresFromTheStoredStartAndLength) {
    struct Case {
        double awaySeconds;
        int remain;
        bool registered;
    };
    // Of 10 seconds, 4 away leave 6. Being away for 10 or 15 both give 0, as the rest does not go
    // negative.
    for (const Case c : {Case{4, 6, true}, Case{10, 0, false}, Case{15, 0, false}}) {
        TestWorld w;
        TimeItem::Create("gift", 10);
        auto& s = Storage::Instance();
        EXPECT_TRUE(s.GetBool("gift_haveData", false));
        EXPECT_EQ(s.GetInt("gift_MaxTime", 0), 10);
        const int start = s.GetInt("gift_StartDate", 0);

        // The app was closed meanwhile: only the wall clock moved.
        auto& clock = w.clock();
        clock.SetUtcMilliseconds(clock.UtcMilliseconds() +
                                 static_cast<std::int64_t>(c.awaySeconds * 1000));
        auto restored = TimeItem::Create("gift");
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->ID(), "gift");
        EXPECT_EQ(restored->StartDate, start);
        EXPECT_EQ(restored->MaxTime, 10);
        EXPECT_EQ(restored->RemainTime, c.remain) << "away " << c.awaySeconds;
        EXPECT_EQ(restored->IsExpire(), c.remain == 0);
        EXPECT_EQ(Registered(restored), c.registered) << "away " << c.awaySeconds;

        int expired = 0;
        restored->OnExpire.Add([&] { ++expired; });
        // An item that ran out while away is already expired when restored and is not registered,
        // so a handler added now is not called. The other case still has 4 of its 6 seconds left.
        w.RunFor(2, kFrame);
        EXPECT_EQ(expired, 0) << "away " << c.awaySeconds;
    }
}

TEST(TimeManagerTest, UnsavedIdRestoresNothing) {
    TestWorld w;
    EXPECT_EQ(TimeItem::Create("never"), nullptr);
}

}  // namespace
