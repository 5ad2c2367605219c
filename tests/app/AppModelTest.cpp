#include "app/AppModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestWorld.h"
#include "app/GameStatic.h"
#include "framework/DataFormater.h"

namespace {

constexpr std::int64_t kHour = 3600 * 1000;

// The player first starts the game at 00:30 local time on 10 March, in UTC+8.
class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override { world.clock().SetUtcMilliseconds(firstStart); }
    void At(std::int64_t msAfterFirstStart) {
        world.clock().SetUtcMilliseconds(firstStart + msAfterFirstStart);
    }
    // One start of the game: a new model, and long enough for its open count.
    void StartGame() {
        auto model = std::make_unique<AppModel>();
        world.RunFor(2.1);
    }
    int OpenCount() { return PersistenceData<int>("AppModel_NewPlayerOpenAppCount", 0).Value(); }

    ScopedTimeZone zone{"CST-8"};
    TestWorld world{{.useSourceAssets = false}};
    const std::int64_t firstStart =
        engine::DateTime(2026, 3, 9, 16, 30, 0, 0, engine::DateTimeKind::Utc).CivilMilliseconds();
};

TEST_F(AppModelTest, NewPlayerDayCountsCalendarDaysWhileCurrentDayCountsElapsedTime) {
    AppModel model;
    At(23 * kHour);
    EXPECT_EQ(model.GetNewPlayerDay(), 0.0);
    EXPECT_NEAR(model.GetCurrentDay(), 23.0 / 24.0, 1e-6);
    At(23 * kHour + 30 * 60 * 1000 + 1000);  // 00:00:01 on the next day
    EXPECT_EQ(model.GetNewPlayerDay(), 1.0);
    EXPECT_LT(model.GetCurrentDay(), 1.0);
}

TEST_F(AppModelTest, OpensAreCountedOnTheFirstDayOnly) {
    for (int i = 0; i < 3; ++i) StartGame();
    EXPECT_EQ(OpenCount(), 3);

    // Quit within the 2 s: not counted, and the pending count must not touch the dead model.
    auto quick = std::make_unique<AppModel>();
    world.RunFor(1.0);
    quick.reset();
    world.RunFor(2.0);
    EXPECT_EQ(OpenCount(), 3);

    At(24 * kHour);
    StartGame();
    EXPECT_EQ(OpenCount(), 3);
}

TEST_F(AppModelTest, GameStaticMilestonesAndSecondDay) {
    GameStatic stats;
    std::vector<int> milestones;
    for (int i = 0; i < 25; ++i) {
        if (int m = stats.WatchADPlus()) milestones.push_back(m);
    }
    EXPECT_EQ(milestones, (std::vector<int>{1, 5, 10, 20}));
    EXPECT_EQ(GameStatic().SumWatchAD.Value(), 25);

    EXPECT_TRUE(stats.IsFirstLoginTimeUnset());
    stats.PassLevelNum = 12;
    stats.SetFirstLoginTime(DataFormater::NowTimeStamp());
    EXPECT_EQ(GameStatic().PassLevelNum, 12) << "the first login saves both plain fields";
    At(23 * kHour);
    EXPECT_FALSE(GameStatic().IsSecondDay());
    At(25 * kHour);
    EXPECT_TRUE(GameStatic().IsSecondDay());
}

}  // namespace
