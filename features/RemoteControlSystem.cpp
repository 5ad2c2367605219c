/*
 * Keeps the remotely changeable switches in persisted values and filters what may enter them.
 * SetRemoteValue runs CheckRemoteValue first and stores only what passes, so a rejected value
 * leaves the stored one as it was and explains itself in `error`. Init must run before the getters
 * or SetRemoteValue, because the pointers they follow are empty until then.
 */
#include "features/RemoteControlSystem.h"

#include <cmath>

#include "framework/StringFormat.h"

void RemoteControlSystem::Init() {
    _freeCoinDuration =
        std::make_unique<PersistenceData<int>>("RemoteControlSystem_FreeCoinDuration", 1800);
    _isOpenIOSCheck =
        std::make_unique<PersistenceData<bool>>("RemoteControlSystem_IsOpenIOSCheck", true);
    _whichLevelCopyUsed =
        std::make_unique<PersistenceData<int>>("RemoteControlSystem_WhichLevelCopyUsed", 0);
}

std::string RemoteControlSystem::GetDebugString() const {
    return StringFormat("WhichLevelCopyUsed:{0}\n", _whichLevelCopyUsed->Value());
}

bool RemoteControlSystem::CheckRemoteValue(const std::string& key, const nlohmann::json& value,
                                           const std::string& source, std::string& error) {
    const std::string where = source + ": " + key;
    if (key == FreeCoinDurationKey) {
        if (!value.is_number()) {
            error = where + ": expected a number of seconds";
            return false;
        }
        const double seconds = value.get<double>();
        // The limit lies one second above the maximum because the fraction is cut on storing:
        // 604800.9 passes and is stored as 604800, while 604801 is refused. The fraction is not
        // cut before the lower test, so -0.5 is refused too.
        if (!std::isfinite(seconds) || seconds < 0 || seconds >= MaxFreeCoinDuration + 1.0) {
            error = where + ": " + value.dump() + " is out of range (0 to " +
                    std::to_string(MaxFreeCoinDuration) + " seconds)";
            return false;
        }
        return true;
    }
    if (key == IsOpenIOSCheckKey) {
        if (!value.is_boolean()) {
            error = where + ": expected true or false";
            return false;
        }
        return true;
    }
    error = source + ": '" + key + "' is not a remote switch (known: " + FreeCoinDurationKey +
            ", " + IsOpenIOSCheckKey + ")";
    return false;
}

bool RemoteControlSystem::SetRemoteValue(const std::string& key, const nlohmann::json& value,
                                         const std::string& source, std::string& error) {
    if (!CheckRemoteValue(key, value, source, error)) return false;
    if (key == FreeCoinDurationKey) {
        _freeCoinDuration->SetValue(static_cast<int>(std::trunc(value.get<double>())));
    } else {
        // The check lets only two keys through, so this branch can only mean the second one; a
        // further key needs its own branch here.
        _isOpenIOSCheck->SetValue(value.get<bool>());
    }
    return true;
}
