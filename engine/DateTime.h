#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace engine {

// A length of time, millisecond precision.
struct TimeSpan {
    std::int64_t ms = 0;
    static constexpr TimeSpan FromSeconds(double s) {
        return {static_cast<std::int64_t>(s * 1000.0)};
    }
    static constexpr TimeSpan FromDays(double d) { return FromSeconds(d * 86400.0); }
    constexpr double TotalSeconds() const { return static_cast<double>(ms) / 1000.0; }
    constexpr double TotalMinutes() const { return TotalSeconds() / 60.0; }
    constexpr double TotalHours() const { return TotalSeconds() / 3600.0; }
    constexpr double TotalDays() const { return TotalSeconds() / 86400.0; }
    // Components of the span, truncated toward zero like the usual time-span types.
    constexpr int Days() const { return static_cast<int>(ms / 86400000); }
    constexpr int Hours() const { return static_cast<int>((ms / 3600000) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ms / 60000) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ms / 1000) % 60); }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

enum class DateTimeKind { Unspecified, Utc, Local };

// A calendar date and time of day without a zone attached (the kind says how to read
// it), as the game's date helpers expect. Millisecond precision.
class DateTime {
public:
    constexpr DateTime() = default;
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0, DateTimeKind kind = DateTimeKind::Local);
    static constexpr DateTime FromCivilMilliseconds(std::int64_t ms, DateTimeKind kind) {
        DateTime d;
        d._ms = ms;
        d._kind = kind;
        return d;
    }
    // Milliseconds since 1970-01-01 00:00 in the date-time's own frame (no zone shift).
    constexpr std::int64_t CivilMilliseconds() const { return _ms; }
    constexpr DateTimeKind Kind() const { return _kind; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
    DateTime Date() const;  // midnight at the start of this date

    DateTime AddMilliseconds(std::int64_t ms) const {
        return FromCivilMilliseconds(_ms + ms, _kind);
    }
    DateTime AddSeconds(double s) const {
        return AddMilliseconds(static_cast<std::int64_t>(s * 1000.0));
    }
    DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
    DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
    DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }
    DateTime AddYears(int years) const;

    // Zone conversions through the process's time zone (TZ).
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // "yyyy-MM-dd HH:mm:ss"
    std::string ToString() const;

    TimeSpan operator-(const DateTime& o) const { return {_ms - o._ms}; }
    DateTime operator+(TimeSpan s) const { return AddMilliseconds(s.ms); }
    bool operator==(const DateTime& o) const { return _ms == o._ms; }
    auto operator<=>(const DateTime& o) const { return _ms <=> o._ms; }

private:
    std::int64_t _ms = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

// Seconds east of UTC of the process time zone at a UTC instant (in seconds).
int LocalUtcOffsetSeconds(std::int64_t utcSeconds);

// Days since 1970-01-01 for a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d);

}  // namespace engine
