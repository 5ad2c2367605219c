/*
 * Checks the conversions between time stamps, local dates, duration texts and colours. The
 * boundary tests run once for each time zone: they set the zone first, build their cases as local
 * times in it and compare the results as date texts. The duration and colour tests are plain
 * tables and depend on no zone.
 */
#include "framework/DataFormater.h"

#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

int LocalTime(int y, int mo, int d, int h, int mi = 0) {
    return DataFormater::ConvertDateTimeToTimeStamp(engine::DateTime(y, mo, d, h, mi));
}

// Comparing texts instead of numbers makes a failure show the two dates.
std::string Text(int timeStamp) {
    return DataFormater::ConvertTimeStampToDateTime(timeStamp).ToString();
}

// 2026-03-09 is a Monday. Boundaries are local: the zone must not leak into them.
class DataFormaterBoundaryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DataFormaterBoundaryTest, DailyBoundaryIsTheNextBeginHour) {
    // Must come before the table, since LocalTime converts by the zone in force.
    ScopedTimeZone zone(GetParam());
    struct Case {
        int at;
        int hour;
        int expected;
    };
    // The result is always later than the given time: at exactly 4:00 it is 4:00 of the next day.
    // A negative hour counts back from the end of the day, so -20 means 24 - 20 = 4 and 2:00 leads
    // to 4:00 on the same date.
    const Case cases[] = {
        {LocalTime(2026, 3, 10, 3, 59), 4, LocalTime(2026, 3, 10, 4)},
        {LocalTime(2026, 3, 10, 4, 0), 4, LocalTime(2026, 3, 11, 4)},
        {LocalTime(2026, 3, 10, 23, 0), 4, LocalTime(2026, 3, 11, 4)},
        {LocalTime(2026, 3, 31, 12, 0), 4, LocalTime(2026, 4, 1, 4)},
        {LocalTime(2026, 3, 10, 2, 0), -20, LocalTime(2026, 3, 10, 4)},
        {LocalTime(2026, 3, 10, 0, 0), 0, LocalTime(2026, 3, 11, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(DataFormater::GetDayRefreshTime(c.at, c.hour)), Text(c.expected))
            << Text(c.at) << " hour " << c.hour;
    }
}

TEST_P(DataFormaterBoundaryTest, WeeklyBoundaryIsTheNextMondayAtTheBeginHour) {
    ScopedTimeZone zone(GetParam());
    struct Case {
        int at;
        int expected;
    };
    // Monday at 3:00 still belongs to the old week and gets the same morning, while Monday at 5:00
    // has to wait seven days.
    const Case cases[] = {
        {LocalTime(2026, 3, 9, 3), LocalTime(2026, 3, 9, 4)},     // Monday before the hour
        {LocalTime(2026, 3, 9, 5), LocalTime(2026, 3, 16, 4)},    // Monday after it
        {LocalTime(2026, 3, 8, 23), LocalTime(2026, 3, 9, 4)},    // Sunday
        {LocalTime(2026, 3, 11, 1), LocalTime(2026, 3, 16, 4)},   // Wednesday
        {LocalTime(2026, 3, 14, 12), LocalTime(2026, 3, 16, 4)},  // Saturday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(DataFormater::GetWeekRefreshTime(c.at, 4)), Text(c.expected)) << Text(c.at);
    }
}

// A fixed-offset zone east of UTC, and one west of it whose summer time has begun on the dates
// above.
INSTANTIATE_TEST_SUITE_P(Zones, DataFormaterBoundaryTest,
                         ::testing::Values("CST-8", "EST5EDT,M3.2.0,M11.1.0"));

TEST(DataFormaterTest, DurationTexts) {
    struct Case {
        int seconds;
        const char* timeString;
        const char* clock;
    };
    // Below an hour the short text has minutes and seconds, below a day it adds hours without
    // padding, and from 86400 s on it shows days and hours and drops the rest. The clock text has
    // no days, so its hours keep growing: 3 days and 5 hours are 3 * 24 + 5 = 77.
    const Case cases[] = {
        {0, "00:00", "00:00:00"},
        {125, "02:05", "00:02:05"},
        {3725, "1:02:05", "01:02:05"},
        {36000, "10:00:00", "10:00:00"},
        {86399, "23:59:59", "23:59:59"},
        {86400, "1d 00h", "24:00:00"},
        {3 * 86400 + 5 * 3600, "3d 05h", "77:00:00"},
        {12 * 86400, "12d 00h", "288:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataFormater::ToTimeString(c.seconds), c.timeString) << c.seconds;
        // The overload for a TimeSpan has to give the same text as the one for seconds.
        EXPECT_EQ(DataFormater::ToTimeString(engine::TimeSpan::FromSeconds(c.seconds)),
                  c.timeString)
            << c.seconds;
        EXPECT_EQ(DataFormater::FormatDigitalClock(c.seconds), c.clock) << c.seconds;
    }
}

TEST(DataFormaterTest, HexToColor) {
    struct Case {
        const char* hex;
        engine::Color expected;
    };
    // The prefix may be #, 0x or absent. Six digits give full alpha, and two more set it: 80 in
    // hex is 128 of 255. Text that cannot be read gives white.
    const Case cases[] = {
        {"#FF000080", {1, 0, 0, 128 / 255.f}},
        {"00FF00", {0, 1, 0, 1}},
        {"0x0000ff", {0, 0, 1, 1}},
        {"#33669", {1, 1, 1, 1}},  // too short
        {"#GG0000", {1, 1, 1, 1}},
    };
    // Created before the conversions, so that its log receives their errors.
    TestWorld w;
    for (const Case& c : cases) {
        const engine::Color got = DataFormater::HexToColor(c.hex);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.hex;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.hex;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.hex;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.hex;
    }
    // One error for each of the two unreadable rows and none for the others.
    EXPECT_EQ(w.log().Count(engine::LogType::Error), 2u);
}

}  // namespace
