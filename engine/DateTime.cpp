/*
 * Turns a single signed count of milliseconds since 1970 into calendar fields and back. The date
 * getters floor the count to whole days and run it through CivilFromDays, while the time getters
 * take remainders of the same count, so no field is stored. Zone conversions shift the count by
 * the process's offset and retag the kind.
 */
#include "engine/DateTime.h"

#include <cstdio>
#include <ctime>

namespace engine {

// Years are counted from March, so a leap day falls at the end of its year and month lengths
// follow one formula. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 gives 0.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460 of an era is still in year 3: (1460
    // - 1) / 365 is 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

namespace {
constexpr std::int64_t kMsPerDay = 86400000;
// Rounds down where C++ division truncates toward zero, so times before 1970 land on the right
// day: -1 ms is day -1, and FloorMod leaves 86399999, which reads as 23:59:59.999.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}
}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : _kind(kind) {
    // Fields are summed without a range check, so hour 25 becomes 01:00 the next day.
    _ms =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kMsPerDay +
        static_cast<std::int64_t>(hour) * 3600000 + static_cast<std::int64_t>(minute) * 60000 +
        static_cast<std::int64_t>(second) * 1000 + millisecond;
}

int DateTime::Year() const {
    int y;
    unsigned m, d;
    CivilFromDays(FloorDiv(_ms, kMsPerDay), y, m, d);
    return y;
}
int DateTime::Month() const {
    int y;
    unsigned m, d;
    CivilFromDays(FloorDiv(_ms, kMsPerDay), y, m, d);
    return static_cast<int>(m);
}
int DateTime::Day() const {
    int y;
    unsigned m, d;
    CivilFromDays(FloorDiv(_ms, kMsPerDay), y, m, d);
    return static_cast<int>(d);
}
int DateTime::Hour() const {
    return static_cast<int>(FloorMod(_ms, kMsPerDay) / 3600000);
}
int DateTime::Minute() const {
    return static_cast<int>(FloorMod(_ms, 3600000) / 60000);
}
int DateTime::Second() const {
    return static_cast<int>(FloorMod(_ms, 60000) / 1000);
}
int DateTime::Millisecond() const {
    return static_cast<int>(FloorMod(_ms, 1000));
}
int DateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(FloorMod(FloorDiv(_ms, kMsPerDay) + 4, 7));
}
DateTime DateTime::Date() const {
    return FromCivilMilliseconds(FloorDiv(_ms, kMsPerDay) * kMsPerDay, _kind);
}

DateTime DateTime::AddYears(int years) const {
    int y;
    unsigned m, d;
    CivilFromDays(FloorDiv(_ms, kMsPerDay), y, m, d);
    y += years;
    // Without this, 2024-02-29 plus one year would come out of DaysFromCivil as 2025-03-01 instead
    // of 2025-02-28.
    if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) d = 28;
    return FromCivilMilliseconds(DaysFromCivil(y, m, d) * kMsPerDay + FloorMod(_ms, kMsPerDay),
                                 _kind);
}

int LocalUtcOffsetSeconds(std::int64_t utcSeconds) {
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}

// Unspecified is read as UTC here but as local time in ToUniversalTime, so either call shifts it.
DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    const int off = LocalUtcOffsetSeconds(FloorDiv(_ms, 1000));
    return FromCivilMilliseconds(_ms + static_cast<std::int64_t>(off) * 1000, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // Guess with the offset at the local reading, then correct once across a zone change.
    std::int64_t guess = FloorDiv(_ms, 1000) - LocalUtcOffsetSeconds(FloorDiv(_ms, 1000));
    // Say the offset goes from -5 h to -4 h at 07:00 UTC. Local 03:30 first looks up -5 h and
    // guesses 08:30; the offset there is -4 h, giving 07:30.
    std::int64_t utc = FloorDiv(_ms, 1000) - LocalUtcOffsetSeconds(guess);
    return FromCivilMilliseconds(utc * 1000 + FloorMod(_ms, 1000), DateTimeKind::Utc);
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                  Minute(), Second());
    return buf;
}

}  // namespace engine
