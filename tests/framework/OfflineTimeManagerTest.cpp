/*
 * Checks that OfflineTimeManager stores a timestamp when the app is paused or shut down and, on
 * resume, reports the whole seconds gone by since then, with the fake clock moved by hand to
 * imitate the absence.
 */
#include "framework/OfflineTimeManager.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/DataFormater.h"
#include "framework/Storage.h"

namespace {

constexpr const char* kStoredKey = "PersistenceData_System.Int32_OfflineTimeManager";

TEST(OfflineTimeManagerTest, MeasuresTheTimeAwayBetweenPauseAndResume) {
    TestWorld w;
    auto* offline = w.world().CreateGameObject("Time")->AddComponent<OfflineTimeManager>();
    w.Step();
    EXPECT_FALSE(Storage::Instance().HasKey(kStoredKey))
        << "the default is not written until the app goes away";

    // Read before the pause, as this is the moment that must be stored.
    const int left = DataFormater::NowTimeStamp();
    w.engine().SetPaused(true);
    EXPECT_EQ(Storage::Instance().GetInt(kStoredKey, 0), left);
    EXPECT_TRUE(w.log().Contains("onoffline"));

    auto& clock = w.clock();
    clock.SetUtcMilliseconds(clock.UtcMilliseconds() + 90'000);
    w.engine().SetPaused(false);
    EXPECT_EQ(offline->PassingTime(), 90);
    EXPECT_TRUE(w.log().Contains("online pass 90"));

    clock.SetUtcMilliseconds(clock.UtcMilliseconds() + 5'000);
    w.engine().Shutdown();
    // The two absences add up: 90 seconds while paused and 5 more before the shutdown give 95.
    EXPECT_EQ(Storage::Instance().GetInt(kStoredKey, 0), left + 95)
        << "quitting also counts as going away";
}

}  // namespace
