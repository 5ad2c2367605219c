#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// What the Firebase dependency check answers.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

const char* DependencyStatusName(DependencyStatus status);

// Stand-in of the Firebase app: the dependency check the game asks for before it
// uses any Firebase product.
class FirebaseApp {
public:
    // Answers on the main thread one frame later with the simulated status.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked);
    // What later checks answer; Available unless set otherwise.
    static void SetSimulatedDependencyStatus(DependencyStatus status);
    // True once a check of this run has answered Available.
    static bool DependenciesAvailable();
    // Forgets the run: no check answered, Available simulated, pending answers dropped.
    static void Reset();
};

// One analytics parameter: a name with an integer, floating-point or text value.
struct FirebaseParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

// Stand-in of Firebase Analytics. Events go to "firebase_analytics.jsonl" in the
// event folder, but only once the dependency check has succeeded: before that
// (or after it failed) every event is dropped, as the real service is not there.
class FirebaseAnalytics {
public:
    static constexpr const char* FileName = "firebase_analytics.jsonl";

    // Whether logged events are kept now; events are dropped otherwise.
    static bool Recording();
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, int value);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         std::int64_t value);
    static void LogEvent(const std::string& name, const std::string& parameterName, double value);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& value);
    // Parameters in array order; a repeated name keeps its last value.
    static void LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters);

    static std::filesystem::path FilePath();
    // Closes the file and forgets its warning.
    static void Reset();
};

// A push message as the messaging service hands it over.
struct FirebaseMessage {
    std::string From;
    std::string Link;
    bool HasNotification = false;
    std::string Title, Body, ChannelId;
    std::vector<std::pair<std::string, std::string>> Data;
};

// Stand-in of Firebase Cloud Messaging: a token made from the device id, handed to the
// token handler one frame after registration is enabled; topic subscriptions that
// complete one frame later; messages a test or tool injects.
class FirebaseMessaging {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const FirebaseMessage&)>;

    static void SetTokenReceived(TokenHandler handler);
    static void SetMessageReceived(MessageHandler handler);
    // `deviceId` names the installation; the token is derived from it, as stable as it.
    static void SetTokenRegistrationOnInitEnabled(bool enabled, const std::string& deviceId);
    // Completes with true (subscribed) one frame later; false for a bad topic name.
    static void SubscribeAsync(const std::string& topic, std::function<void(bool)> onDone);
    static const std::vector<std::string>& Topics();
    // Hands a message to the handler at once, as a push arriving in the game would.
    static void Deliver(const FirebaseMessage& message);
    static void Reset();
};

}  // namespace platform
