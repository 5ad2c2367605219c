/*
 * Converts between local date-times and whole-second timestamps, finds the next daily or weekly
 * refresh moment, and formats durations and colours. Both conversions measure from the same local
 * epoch, so they undo each other to the second. The refresh functions turn a stamp into a local
 * date, move it to the right day, add the hour and convert back.
 */
#include "framework/DataFormater.h"

#include "engine/Engine.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

namespace {
// The epoch as a local date-time, with the zone's offset at that instant.
engine::DateTime LocalEpoch() {
    return engine::DateTime(1970, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc).ToLocalTime();
}

constexpr int kMonday = 1;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte at pair `index` (0-based), or -1 when the text is too short or not hexadecimal.
int HexByte(const std::string& text, std::size_t index) {
    // Pair 3, for example, covers characters 6 and 7 and so needs a length of 8.
    if (text.size() < index * 2 + 2) return -1;
    const int hi = HexDigit(text[index * 2]);
    const int lo = HexDigit(text[index * 2 + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

void EraseAll(std::string& text, const std::string& what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}
}  // namespace

int DataFormater::ConvertDateTimeToTimeStamp(const engine::DateTime& time) {
    const engine::TimeSpan span = time - LocalEpoch();
    return static_cast<int>(static_cast<std::int32_t>(span.ms / 1000));  // truncates toward zero
}

engine::DateTime DataFormater::ConvertTimeStampToDateTime(int timeStamp) {
    return LocalEpoch().AddMilliseconds(static_cast<std::int64_t>(timeStamp) * 1000);
}

int DataFormater::GetDayTimeStamp(const engine::DateTime& dateTime) {
    return ConvertDateTimeToTimeStamp(dateTime.Date());
}

engine::DateTime DataFormater::Now() {
    return engine::Engine::Get().time().Now();
}

int DataFormater::NowTimeStamp() {
    return ConvertDateTimeToTimeStamp(Now());
}

int DataFormater::GetDayRefreshTime(int timeStamp, int dayBeginHour) {
    const engine::DateTime t = ConvertTimeStampToDateTime(timeStamp);
    engine::DateTime d = t.Date();
    // A negative hour counts back from midnight: -1 becomes 23.
    if (dayBeginHour < 0) dayBeginHour += 24;
    // With hour 4, a stamp at 03:00 gives 04:00 the same day, while 04:00 sharp already gives
    // 04:00 the next day.
    if (t.Hour() >= dayBeginHour) d = d.AddDays(1);
    return ConvertDateTimeToTimeStamp(d.AddHours(dayBeginHour));
}

int DataFormater::GetWeekRefreshTime(int timeStamp, int dayBeginHour) {
    const engine::DateTime t = ConvertTimeStampToDateTime(timeStamp);
    engine::DateTime d = t.Date();
    if (dayBeginHour < 0) dayBeginHour += 24;
    const int weekday = t.DayOfWeek();
    if (weekday != kMonday) {
        // (weekday + 6) % 7 is the number of days since Monday. Wednesday, 3, gives 2, so 5 days
        // are added to reach the next Monday.
        d = d.AddDays(7 - (weekday + 6) % 7);
    } else if (t.Hour() >= dayBeginHour) {
        // On a Monday before the refresh hour neither branch applies, and the result falls on that
        // same day.
        d = d.AddDays(7);
    }
    return ConvertDateTimeToTimeStamp(d.AddHours(dayBeginHour));
}

std::string DataFormater::FormatDigitalClock(int timestamp) {
    const engine::TimeSpan span = engine::TimeSpan::FromSeconds(timestamp);
    // Uses total hours so that days are not lost: 90000 seconds is shown as 25:00:00.
    return StringFormat("{0:D2}:{1:D2}:{2:D2}", static_cast<long long>(span.TotalHours()),
                        span.Minutes(), span.Seconds());
}

std::string DataFormater::ToTimeString(int secondSum) {
    return ToTimeString(engine::TimeSpan::FromSeconds(secondSum));
}

std::string DataFormater::ToTimeString(engine::TimeSpan span) {
    // The largest unit present selects the form, and from one day up minutes and seconds are
    // dropped: 90061 seconds gives "1d 01h", 3661 gives "1:01:01" and 59 gives "00:59".
    const int days = span.Days();
    if (days >= 10) return StringFormat("{0:D2}d {1:D2}h", days, span.Hours());
    if (days >= 1) return StringFormat("{0:D1}d {1:D2}h", days, span.Hours());
    const double hours = span.TotalHours();
    if (hours >= 10)
        return StringFormat("{0:D2}:{1:D2}:{2:D2}", span.Hours(), span.Minutes(), span.Seconds());
    if (hours >= 1)
        return StringFormat("{0:D1}:{1:D2}:{2:D2}", span.Hours(), span.Minutes(), span.Seconds());
    return StringFormat("{0:D2}:{1:D2}", span.Minutes(), span.Seconds());
}

engine::Color DataFormater::HexToColor(const std::string& hex) {
    std::string text = hex;
    EraseAll(text, "0x");
    EraseAll(text, "#");
    const int r = HexByte(text, 0);
    const int g = HexByte(text, 1);
    const int b = HexByte(text, 2);
    // Alpha is read only when exactly eight digits remain after the prefix is removed: "#FF8000"
    // is opaque, and "#FF800080" has alpha 128 of 255.
    const int a = text.size() == 8 ? HexByte(text, 3) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) {
        Tessel::Log::Error("HexToColor: '" + hex +
                           "' is not a colour of the form #RRGGBB or #RRGGBBAA");
        return engine::Color{};
    }
    return engine::Color{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
