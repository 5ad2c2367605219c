#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/VeySystem.h"
#include "framework/PersistenceData.h"

// The switches that the remote configuration may change, kept in stored values so
// that the last ones received hold across restarts and before the next fetch. No
// game rule reads them yet.
class RemoteControlSystem : public VeySystem {
public:
    // Remote keys, as the remote configuration names them.
    static constexpr const char* FreeCoinDurationKey = "free_coin_duration";
    static constexpr const char* IsOpenIOSCheckKey = "is_open_ios_check";
    static constexpr int MaxFreeCoinDuration = 7 * 24 * 3600;  // seconds

    void Init() override;
    void Destroy() override {}

    int FreeCoinDuration() const { return _freeCoinDuration->Value(); }
    bool IsOpenIOSCheck() const { return _isOpenIOSCheck->Value(); }
    int WhichLevelCopyUsed() const { return _whichLevelCopyUsed->Value(); }
    std::string GetDebugString() const;

    // Whether a remote value may be stored: a known key and a value of its kind and
    // range. Otherwise false, with `error` naming the source and the key.
    static bool CheckRemoteValue(const std::string& key, const nlohmann::json& value,
                                 const std::string& source, std::string& error);
    // Stores a remote value at once, after the same check (a number for
    // "free_coin_duration" is cut to a whole number of seconds).
    bool SetRemoteValue(const std::string& key, const nlohmann::json& value,
                        const std::string& source, std::string& error);

private:
    std::unique_ptr<PersistenceData<int>> _freeCoinDuration;
    std::unique_ptr<PersistenceData<bool>> _isOpenIOSCheck;
    std::unique_ptr<PersistenceData<int>> _whichLevelCopyUsed;
};
