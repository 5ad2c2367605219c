/*
 * Checks when a new day begins for the game and how the manager notices it. The model compares the
 * stored time of the last refresh with the clock, and the manager asks it at intervals of 60
 * frames and raises OnRefresh. Tests set the clock or step frames by hand, then read the event
 * count and the stored values.
 */
#include "framework/DailyRefreshManager.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/DataFormater.h"

namespace {

// Converts by the time zone in force at the call, so the zone must be set before the table of
// cases is built.
int Local(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return DataFormater::ConvertDateTimeToTimeStamp(engine::DateTime(y, mo, d, h, mi, s));
}

void SetNow(TestWorld& w, int timeStamp) {
    // Widened before the multiplication, because a present-day time stamp times 1000 does not fit
    // an int.
    w.clock().SetUtcMilliseconds(static_cast<std::int64_t>(timeStamp) * 1000);
}

TEST(DailyRefresh, IsDueOnlyAfterTheFourOClockBoundary) {
    ScopedTimeZone zone("CST-8");
    struct Case {
        int last;
        int now;
        bool due;
    };
    // Four o'clock itself is not yet due, one second later is. A last refresh at exactly four
    // covers the day up to the next boundary, and a stored 0 is due here.
    const Case cases[] = {
        {Local(2026, 3, 10, 23), Local(2026, 3, 11, 4, 0, 0), false},
        {Local(2026, 3, 10, 23), Local(2026, 3, 11, 4, 0, 1), true},
        {Local(2026, 3, 10, 2), Local(2026, 3, 10, 4, 0, 0), false},
        {Local(2026, 3, 10, 2), Local(2026, 3, 10, 4, 0, 1), true},
        {Local(2026, 3, 10, 4), Local(2026, 3, 10, 23, 59, 59), false},
        {0, Local(2026, 3, 10, 12), true},
    };
    for (const Case& c : cases) {
        // A new world and model for each row, so that no row starts from the state the previous
        // one stored.
        TestWorld w;
        DailyRefreshManagerModel model;
        model.LastRefreshTime.SetValue(c.last);
        SetNow(w, c.now);
        EXPECT_EQ(model.NeedRefresh(), c.due)
            << DataFormater::ConvertTimeStampToDateTime(c.last).ToString() << " -> "
            << DataFormater::ConvertTimeStampToDateTime(c.now).ToString();
    }
}

TEST(DailyRefresh, ManagerChecksEverySixtiethFrameAndTheTestToolForcesARefresh) {
    TestWorld w;
    auto* manager = w.world().CreateGameObject("Daily")->AddComponent<DailyRefreshManager>();
    int raised = 0;
    manager->Model().OnRefresh.Add([&] { ++raised; });
    for (int i = 0; i < 59; ++i) w.Step();
    EXPECT_EQ(raised, 0);
    w.Step();
    EXPECT_EQ(w.engine().time().frameCount(), 60);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(w.log().Contains("Refresh"));
    EXPECT_EQ(manager->Model().LastRefreshTime.Value(), DataFormater::NowTimeStamp());
    EXPECT_EQ(manager->Model().AccumulationRefreshTime.Value(), 1);

    // Covers two more checks, at frames 120 and 180.
    for (int i = 0; i < 120; ++i) w.Step();
    EXPECT_EQ(raised, 1) << "same day, no second refresh";

    // The day has not changed, so the one further refresh within these 60 frames comes from this
    // component.
    w.world().CreateGameObject("Tester")->AddComponent<DailyRefreshManagerTest>();
    for (int i = 0; i < 60; ++i) w.Step();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(manager->Model().AccumulationRefreshTime.Value(), 2);

    // The stored state is read when the model is made.
    DailyRefreshManagerModel reloaded;
    EXPECT_EQ(reloaded.AccumulationRefreshTime.Value(), 2);
}

}  // namespace
