#pragma once
#include <cstdint>
#include <string>

#include "engine/DateTime.h"
#include "engine/Math.h"

// Date, duration and colour helpers. Stored timestamps are whole seconds since
// 1970-01-01 00:00 UTC, worked out on local times.
class DataFormater {
public:
    static int ConvertDateTimeToTimeStamp(const engine::DateTime& time);
    static engine::DateTime ConvertTimeStampToDateTime(int timeStamp);
    static int GetDayTimeStamp(const engine::DateTime& dateTime);
    // The timestamp of the engine's current local time.
    static int NowTimeStamp();
    static engine::DateTime Now();

    // The next daily boundary after the moment: `dayBeginHour` o'clock local time, today
    // if the moment is before that hour, else tomorrow. A negative hour counts from 24.
    static int GetDayRefreshTime(int timeStamp, int dayBeginHour);
    // The next Monday boundary at `dayBeginHour`; a Monday before that hour keeps its own.
    static int GetWeekRefreshTime(int timeStamp, int dayBeginHour);

    // "HH:mm:ss" of a duration in seconds; the hours may exceed 24.
    static std::string FormatDigitalClock(int timestamp);
    // "12d 03h", "3d 05h", "10:00:00", "1:02:05" or "02:05", by the length of the span.
    static std::string ToTimeString(int secondSum);
    static std::string ToTimeString(engine::TimeSpan span);

    // "#RRGGBB", "RRGGBBAA", "0xRRGGBB"...; bad text logs an error and gives white.
    static engine::Color HexToColor(const std::string& hex);
};
