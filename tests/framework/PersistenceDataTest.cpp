/*
 * Checks values that survive a restart, from single PersistenceData entries to the player settings
 * and statistics built on Storage, and ends with the timestamp conversions of DataFormater. The
 * tests look at both sides, the value an object reports and the raw entry under its full key,
 * because key names and default rules decide whether saved data is found again.
 */
#include "framework/PersistenceData.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "framework/DataFormater.h"
#include "framework/PlayerDataStorage.h"

namespace {

// The full key is the prefix, the kind's .NET type name and the logical name, joined by
// underscores. Changing any part would cut existing saves off from their values.
TEST(PersistenceDataTest, StoredKeysCarryTheKindTag) {
    TestWorld tw;
    EXPECT_EQ(PersistenceData<int>("AppCurrencyModel_Coin", 0).GetKey(),
              "PersistenceData_System.Int32_AppCurrencyModel_Coin");
    EXPECT_EQ(PersistenceData<bool>("AppCurrencyModel_Coin", false).GetKey(),
              "PersistenceData_System.Boolean_AppCurrencyModel_Coin");
    EXPECT_EQ(PersistenceData<float>("AppCurrencyModel_Coin", 0).GetKey(),
              "PersistenceData_System.Single_AppCurrencyModel_Coin");
    EXPECT_EQ(PersistenceData<std::string>("AppCurrencyModel_Coin", "").GetKey(),
              "PersistenceData_System.String_AppCurrencyModel_Coin");
}

// Reading a default writes nothing. Assigning the value already held still stores it and notifies,
// so handlers must cope with equal old and new values.
TEST(PersistenceDataTest, DefaultStaysInMemoryUntilFirstAssignmentAndEveryAssignmentNotifies) {
    TestWorld tw;
    PersistenceData<int> v("Test_Value", 5);
    EXPECT_EQ(v.Value(), 5);
    EXPECT_FALSE(Storage::Instance().HasKey(v.GetKey()));

    std::vector<std::pair<int, int>> changes;
    v.OnValueChange.Add([&](const int& o, const int& n) { changes.emplace_back(o, n); });
    v.SetValue(5);
    v.SetValue(5);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{5, 5}, {5, 5}}));
    EXPECT_EQ(Storage::Instance().GetInt(v.GetKey(), -1), 5);

    // The default of 99 loses to the stored 5.
    PersistenceData<int> reloaded("Test_Value", 99);
    EXPECT_EQ(reloaded.Value(), 5);
    PersistenceData<int> sameKeyOtherKind("Test_Value", 0);
    PersistenceData<std::string> text("Test_Value", "d");
    EXPECT_EQ(text.Value(), "d") << "the same logical key under another kind is independent";
}

// Booleans are kept as integers, and reading accepts 7 as well as 1.
TEST(PersistenceDataTest, BooleansReadAnyNonZeroAsTrue) {
    TestWorld tw;
    Storage::Instance().SetInt("PersistenceData_System.Boolean_Flag", 7);
    EXPECT_TRUE(PersistenceData<bool>("Flag", false).Value());
    EXPECT_TRUE(Storage::Instance().GetBool("PersistenceData_System.Boolean_Flag", false));
    // Deleting a key that does not exist must pass without failing.
    Storage::Instance().DeleteKey("never-there");
}

// A double has no storage kind. The value can still be set and read in memory, an error is logged
// and the settings stay empty.
TEST(PersistenceDataTest, UnsupportedKindIsLoggedAndLivesInMemory) {
    TestWorld tw;
    PersistenceData<double> d("Test_Double", 1.5);
    d.SetValue(2.5);
    EXPECT_EQ(d.Value(), 2.5);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "double is not support type."));
    EXPECT_EQ(tw.engine().settings().Count(), 0u);
}

// Covers the defaults of a fresh install, and a first-start time that stays the same when asked
// again five seconds later.
TEST(PlayerDataStorageTest, FreshInstallDefaultsAndFixedFirstStart) {
    TestWorld tw;
    EXPECT_TRUE(PlayerDataStorage::GetSoundOpen());
    EXPECT_TRUE(PlayerDataStorage::GetBGMOpen());
    EXPECT_TRUE(PlayerDataStorage::GetVibrationOpen());
    EXPECT_EQ(PlayerDataStorage::GetMaxOpenLevel(), 0);
    PlayerDataStorage::SetSoundOpen(false);
    EXPECT_EQ(Storage::Instance().GetInt("SoundOpenKey", -1), 0);

    const int first = PlayerDataStorage::GetFirstStartGameTimestamp();
    tw.RunFor(5, 1);
    EXPECT_EQ(PlayerDataStorage::GetFirstStartGameTimestamp(), first);

    // The saver takes any record with GameStatic's two plain fields.
    struct Stats {
        // Both fields begin at 7, which is neither default, so the 0 and -1 seen after Read prove
        // that it overwrote them.
        int PassLevelNum = 7;
        int FirstLoginTime = 7;
    };
    Stats fresh;
    GameStaticSaver::Read(fresh);
    EXPECT_EQ(fresh.PassLevelNum, 0);
    EXPECT_EQ(fresh.FirstLoginTime, -1);
    fresh.PassLevelNum = 12;
    fresh.FirstLoginTime = 1000;
    GameStaticSaver::Save(fresh);
    // The fallback of -5 is a value never saved here, so a missing key cannot pass for a stored
    // number.
    EXPECT_EQ(Storage::Instance().GetInt("PassLevel_GameStaticSaverKey", -5), 12);
    EXPECT_EQ(Storage::Instance().GetInt("FirstLoginTime_GameStaticSaverKey", -5), 1000);
    Stats again;
    GameStaticSaver::Read(again);
    EXPECT_EQ(again.PassLevelNum, 12);
    EXPECT_EQ(again.FirstLoginTime, 1000);
}

// The zone strings follow the POSIX sign, which is opposite to the usual offset: "CST-8" lies 8
// hours ahead of UTC and "PST8" 8 hours behind.
struct ZoneCase {
    const char* tz;
    int expectedOffsetHours;
};

class TimestampTest : public ::testing::TestWithParam<ZoneCase> {};

// Converts one local moment to a timestamp and back in each zone. The 535 milliseconds are lost on
// the way, so the result is compared with the time less that part.
TEST_P(TimestampTest, RoundTripsToWholeSecondsInTheLocalZone) {
    // The zone is set before the world and any conversion, and is held until the test ends.
    ScopedTimeZone zone(GetParam().tz);
    TestWorld tw;
    const engine::DateTime local(2026, 3, 14, 15, 9, 26, 535, engine::DateTimeKind::Local);
    const int ts = DataFormater::ConvertDateTimeToTimeStamp(local);
    // Subtracting the offset turns 15:09:26 into 07:09:26 UTC at +8 and 23:09:26 at -8, so the
    // hour stays within the same day for these zones.
    EXPECT_EQ(DataFormater::ConvertTimeStampToDateTime(ts), local.AddMilliseconds(-535));
    // The stored number is seconds since the epoch in UTC: local wall time minus the offset.
    const engine::DateTime utc(2026, 3, 14, 15 - GetParam().expectedOffsetHours, 9, 26, 0,
                               engine::DateTimeKind::Utc);
    EXPECT_EQ(ts, static_cast<int>(utc.CivilMilliseconds() / 1000));
    // Times before the epoch must work too: -60 is one minute earlier than 0.
    EXPECT_EQ(DataFormater::ConvertTimeStampToDateTime(-60),
              DataFormater::ConvertTimeStampToDateTime(0).AddSeconds(-60));
    // The day stamp is that of local midnight, not of midnight in UTC.
    EXPECT_EQ(DataFormater::GetDayTimeStamp(local),
              DataFormater::ConvertDateTimeToTimeStamp(local.Date()));
    // Now (fake clock: 2026-01-01 00:00 UTC) read back through the local zone.
    EXPECT_EQ(DataFormater::NowTimeStamp(), 1767225600);
}

// One zone without offset and one on each side of UTC, so a reversed sign cannot go unnoticed.
INSTANTIATE_TEST_SUITE_P(Zones, TimestampTest,
                         ::testing::Values(ZoneCase{"UTC0", 0}, ZoneCase{"CST-8", 8},
                                           ZoneCase{"PST8", -8}));

}  // namespace
