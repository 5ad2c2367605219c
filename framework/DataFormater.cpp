#include "framework/DataFormater.h"

#include "engine/Engine.h"

namespace {
// The epoch as a local date-time, with the zone's offset at that instant.
engine::DateTime LocalEpoch() {
    return engine::DateTime(1970, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc).ToLocalTime();
}
}  // namespace

int DataFormater::ConvertDateTimeToTimeStamp(const engine::DateTime& time) {
    const engine::TimeSpan span = time - LocalEpoch();
    return static_cast<int>(static_cast<std::int32_t>(span.ms / 1000));  // truncates toward zero
}

engine::DateTime DataFormater::ConvertTimeStampToDateTime(int timeStamp) {
    return LocalEpoch().AddMilliseconds(static_cast<std::int64_t>(timeStamp) * 1000);
}

int DataFormater::GetDayTimeStamp(const engine::DateTime& dateTime) { return ConvertDateTimeToTimeStamp(dateTime.Date()); }

engine::DateTime DataFormater::Now() { return engine::Engine::Get().time().Now(); }

int DataFormater::NowTimeStamp() { return ConvertDateTimeToTimeStamp(Now()); }
