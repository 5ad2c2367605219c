#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Event.h"
#include "framework/LDebug.h"
#include "platform/Firebase.h"

// Start-up of the Firebase stand-ins and the analytics calls that need them: nothing
// is sent or read remotely until the dependency check has answered Available.
class FirebaseManager {
public:
    static inline bool FirebaseInitialized = false;
    static inline platform::DependencyStatus dependencyStatus =
        platform::DependencyStatus::UnavailableOther;

    // Keeps `defaults` for remote configuration; the first call checks the dependencies
    // and then starts messaging and remote configuration (a frame later).
    static void Init(std::map<std::string, nlohmann::json> defaults);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, int value);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& value);
    static void LogEvent(const std::string& name,
                         const std::vector<platform::FirebaseParameter>& parameters);
    static void SetUserProperty(const std::string& name, const std::string& property);

private:
    static void RegisterReset();
};

// Remote configuration: defaults in code, values fetched from our account server
// ("game/remoteConfig") and activated. Activated values are stored, so they hold from
// the next start on until a later fetch replaces them.
class FirebaseRemoteConfigManager {
public:
    static constexpr const char* ActivatedKey = "FirebaseRemoteConfigManager_Activated";
    static constexpr const char* ServerPath = "game/remoteConfig";

    static inline bool IsInit = false;
    // Raised when a fetch attempt ends: true only with fresh values activated.
    static inline engine::Event<bool> OnInitCompleted;
    // Called after an activation, before OnInitCompleted (the feature switches copy
    // their keys here).
    static inline std::function<void()> OnActivated;
    static inline std::map<std::string, nlohmann::json> defaulutInfo;

    // After a successful dependency check: the defaults, then a fetch.
    static void Init();

    // bool, std::string, std::int64_t or double; any other type logs "Try get not
    // support type." and gives its zero value.
    template <class T>
    static T GetValue(const std::string& key);

    // Checks a fetched document and activates it; false (nothing changes) with one log
    // line when it is not an object of known keys with values of their defaults' kinds.
    static bool Activate(const std::string& text, const std::string& source);

private:
    static void Fetch();
    static void Ended(bool activated);
    static const nlohmann::json* Find(const std::string& key);
};

// Cloud Messaging: the device token goes to our account server, the topic "daily" is
// subscribed, and pushes are logged and counted.
class FirebaseMessageManager {
public:
    static constexpr const char* Topic = "daily";
    static constexpr const char* ServerPath = "user/firebaseUserToken";

    static void Init();
    // Posts the token once logged in to the server; before that it waits for
    // PostPendingToken, which the login calls.
    static void PostFirebaseUserToken(const std::string& userToken,
                                      std::function<void(bool)> callBack);
    static void PostPendingToken();
    static void OnMessageReceived(const platform::FirebaseMessage& message);

private:
    static inline std::string _pendingToken;
};

template <class T>
T FirebaseRemoteConfigManager::GetValue(const std::string& key) {
    constexpr bool supported = std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                               std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>;
    if constexpr (!supported) {
        if (FirebaseManager::FirebaseInitialized)
            LDebug::LogError("FirebaseRemoteConfigManager", "Try get not support type.");
        return T{};
    } else {
        const nlohmann::json* value = nullptr;
        if (FirebaseManager::FirebaseInitialized) {
            value = Find(key);
        } else if (auto it = defaulutInfo.find(key); it != defaulutInfo.end()) {
            value = &it->second;
        }
        if (!value) return T{};
        if constexpr (std::is_same_v<T, bool>) {
            if (value->is_boolean()) return value->get<bool>();
            if (value->is_string()) return value->get<std::string>() == "true";
            if (value->is_number()) return value->get<double>() != 0;
            return false;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return value->is_string() ? value->get<std::string>() : value->dump();
        } else {
            return value->is_number() ? value->get<T>() : T{};
        }
    }
}
