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
};
