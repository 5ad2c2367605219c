/*
 * Starts Firebase in a fixed order: the dependency check, then messaging, then remote
 * configuration. Analytics calls are dropped until the check has answered Available. Remote
 * configuration begins with the values stored by the last activation, fetches a new document and
 * replaces them only if the whole document passes its checks. Messaging posts the device token to
 * the account server, or keeps it until PostPendingToken when there is no login yet. The static
 * state registers its own resets, so it can be set up again afterwards.
 */
#include "services/FirebaseManager.h"

#include "framework/DataFormater.h"
#include "framework/LDebug.h"
#include "framework/StaticReset.h"
#include "framework/Storage.h"
#include "platform/Device.h"
#include "services/NetworkManager.h"
#include "services/NetworkSetting.h"
#include "services/StaticModule.h"

namespace {
constexpr const char* kRemoteTitle = "FirebaseRemoteConfigManager";
constexpr const char* kMessageTitle = "FirebaseMessageManager";

// Activated values, read once from the stored settings.
nlohmann::json& Activated() {
    static nlohmann::json activated;
    // Kept apart from the value because an empty object is a valid loaded result. The reset clears
    // both, so the next call reads the storage again.
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        Tessel::StaticReset::Register([] {
            activated = nlohmann::json();
            loaded = false;
        });
        const std::string text =
            Storage::Instance().GetString(FirebaseRemoteConfigManager::ActivatedKey, "");
        // Text that is not valid JSON gives a discarded value instead of an exception. That, like
        // any JSON that is not an object, becomes an empty object below, so key lookups find
        // nothing and the defaults apply.
        activated = nlohmann::json::parse(text, nullptr, false);
        if (!activated.is_object()) activated = nlohmann::json::object();
    }
    return activated;
}

// The kind a remote value must have: that of its default; keys without one take any
// plain value.
bool SameKind(const nlohmann::json& value, const nlohmann::json* fallback) {
    // Objects, arrays and null are refused even for a key without a default, since GetValue offers
    // only plain types.
    if (!(value.is_boolean() || value.is_number() || value.is_string())) return false;
    if (!fallback) return true;
    if (fallback->is_boolean()) return value.is_boolean();
    // Integers and fractions count as one kind. A default of 3 accepts 2.5, which
    // GetValue<std::int64_t> then cuts to 2.
    if (fallback->is_number()) return value.is_number();
    return value.is_string();
}
}  // namespace

void FirebaseManager::RegisterReset() {
    static bool registered = false;
    // Init calls this each time, and the flag keeps the reset from being registered twice. The
    // reset clears the flag itself, so the next Init registers again.
    if (registered) return;
    registered = true;
    Tessel::StaticReset::Register([] {
        FirebaseInitialized = false;
        dependencyStatus = platform::DependencyStatus::UnavailableOther;
        FirebaseRemoteConfigManager::IsInit = false;
        FirebaseRemoteConfigManager::OnInitCompleted.Clear();
        FirebaseRemoteConfigManager::OnActivated = nullptr;
        FirebaseRemoteConfigManager::defaulutInfo.clear();
        registered = false;
    });
}

void FirebaseManager::Init(std::map<std::string, nlohmann::json> defaults) {
    RegisterReset();
    LDebug::Log("FirebaseManager Init .........");
    // Done before the early return, so a later Init still replaces the defaults even though it
    // starts nothing anew.
    FirebaseRemoteConfigManager::defaulutInfo = std::move(defaults);
    // A failed check leaves the flag false, so another Init call tries the check again.
    if (FirebaseInitialized) return;
    platform::FirebaseApp::CheckAndFixDependenciesAsync([](platform::DependencyStatus status) {
        dependencyStatus = status;
        if (status != platform::DependencyStatus::Available) {
            LDebug::LogError("FirebaseManager",
                             std::string("FireBaseAnalyticsManager Could not resolve all Firebase "
                                         "dependencies: ") +
                                 platform::DependencyStatusName(status));
            return;
        }
        // Must come before the two Init calls. Remote configuration can finish within its Init,
        // and a listener calling GetValue at that point would see only the defaults while this
        // flag is false.
        FirebaseInitialized = true;
        FirebaseMessageManager::Init();
        FirebaseRemoteConfigManager::Init();
        LDebug::Log("FirebaseManager Init Success !!!");
    });
}

// Events sent before the dependency check succeeds are dropped, not queued; the same holds for the
// overloads below.
void FirebaseManager::LogEvent(const std::string& name) {
    if (FirebaseInitialized) platform::FirebaseAnalytics::LogEvent(name);
}

void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName,
                               int value) {
    if (FirebaseInitialized) platform::FirebaseAnalytics::LogEvent(name, parameterName, value);
}

void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName,
                               const std::string& value) {
    if (FirebaseInitialized) platform::FirebaseAnalytics::LogEvent(name, parameterName, value);
}

void FirebaseManager::LogEvent(const std::string& name,
                               const std::vector<platform::FirebaseParameter>& parameters) {
    if (FirebaseInitialized) platform::FirebaseAnalytics::LogEvent(name, parameters);
}

void FirebaseManager::SetUserProperty(const std::string& name, const std::string& property) {
    LDebug::Log("SetUserProperty name:" + name + ",property:" + property +
                ",FirebaseInitialized:" + (FirebaseInitialized ? "True" : "False"));
}

// ---- remote configuration -----------------------------------------------------------

void FirebaseRemoteConfigManager::Init() {
    Activated();  // the values of the last activation, from the stored settings
    LDebug::Log(kRemoteTitle, "RemoteConfig configured and ready!");
    Fetch();
}

void FirebaseRemoteConfigManager::Fetch() {
    LDebug::Log(kRemoteTitle, "Remote Config Fetching data...");
    // Shared by the real request and the case without a server. Both outcomes reach Ended, so
    // OnInitCompleted is raised after a failure too. Without a server this runs before Fetch
    // returns, so listeners must subscribe before Init to hear of it.
    auto done = [](bool failed, const std::optional<std::string>& text) {
        LDebug::Log(kRemoteTitle, "FirebaseRemoteConfigManager FetchComplete .............");
        if (failed || !text) {
            LDebug::Log(kRemoteTitle, "Fetch encountered an error.");
            LDebug::Log(kRemoteTitle, "Fetch failed for unknown reason");
            Ended(false);
            return;
        }
        LDebug::Log(kRemoteTitle, "Fetch completed successfully!");
        Ended(Activate(*text, "the account server's remote configuration"));
    };
    if (Configs::apiHost.empty()) {
        // No account server: the fetch fails as it would without a connection.
        done(true, std::nullopt);
        return;
    }
    NetworkManager::Instance()->Get(ServerPath, done);
}

bool FirebaseRemoteConfigManager::Activate(const std::string& text, const std::string& source) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // The JSON literal null parses correctly and means that the server has no configuration;
    // broken text is a discarded value and is handled next.
    if (doc.is_null()) {
        LDebug::LogWarning(kRemoteTitle, source + ": none is served; the defaults stay");
        return false;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        LDebug::LogWarning(kRemoteTitle, source + ": not a JSON object; the defaults stay");
        return false;
    }
    // All values are checked before anything is written, so one bad value refuses the whole
    // document. With the defaults speed=3 and sound=true, {"speed":4,"sound":"yes"} changes
    // nothing, not even speed.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto d = defaulutInfo.find(it.key());
        if (!SameKind(it.value(), d == defaulutInfo.end() ? nullptr : &d->second)) {
            LDebug::LogWarning(kRemoteTitle, source + ": " + it.key() +
                                                 ": a value of the wrong kind; the defaults stay");
            return false;
        }
    }
    // Replaces the whole set instead of merging. A key that an earlier activation had but this
    // document lacks goes back to its default.
    Activated() = doc;
    Storage::Instance().SetString(ActivatedKey, doc.dump());
    LDebug::Log(kRemoteTitle, "Remote data loaded and ready (last fetch time " +
                                  DataFormater::Now().ToString() + ").");
    return true;
}

void FirebaseRemoteConfigManager::Ended(bool activated) {
    // OnActivated runs first so that the settings copied there are up to date when
    // OnInitCompleted's listeners read them. IsInit becomes true after a failure as well: it means
    // that an attempt has ended, not that fresh values arrived.
    if (activated && OnActivated) OnActivated();
    IsInit = true;
    OnInitCompleted.Invoke(activated);
}

// An activated value wins over the default, and null means that neither has the key. The pointer
// leads into the live containers, so read it at once: a later activation, Init or reset can leave
// it dangling.
const nlohmann::json* FirebaseRemoteConfigManager::Find(const std::string& key) {
    const nlohmann::json& active = Activated();
    if (auto it = active.find(key); it != active.end()) return &*it;
    if (auto it = defaulutInfo.find(key); it != defaulutInfo.end()) return &it->second;
    return nullptr;
}

// ---- messaging ----------------------------------------------------------------------

void FirebaseMessageManager::Init() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Tessel::StaticReset::Register([] {
            _pendingToken.clear();
            registered = false;
        });
    }
    // Both handlers are in place before registration is enabled, so a token that arrives at once
    // already has somewhere to go.
    platform::FirebaseMessaging::SetTokenReceived(
        [](const std::string& token) { PostFirebaseUserToken(token, nullptr); });
    platform::FirebaseMessaging::SetMessageReceived(OnMessageReceived);
    platform::FirebaseMessaging::SetTokenRegistrationOnInitEnabled(
        true, platform::Device::UniqueIdentifier());
    platform::FirebaseMessaging::SubscribeAsync(Topic, [](bool ok) {
        LDebug::Log(kMessageTitle,
                    ok ? "SubscribeAsync completed" : "SubscribeAsync encounted an error.");
    });
}

void FirebaseMessageManager::PostFirebaseUserToken(const std::string& userToken,
                                                   std::function<void(bool)> callBack) {
    NetworkManager* network = NetworkManager::IsInited() ? NetworkManager::Instance() : nullptr;
    // Without a server address, a network manager or a login the token is kept for
    // PostPendingToken. A newer token overwrites an older one, and callBack is neither called nor
    // kept.
    if (Configs::apiHost.empty() || !network || network->user_token.empty()) {
        _pendingToken = userToken;
        return;
    }
    // Cleared before sending, so a token whose request fails is not held for PostPendingToken.
    _pendingToken.clear();
    nlohmann::json body{{"token", userToken}};
    network->Post(
        ServerPath, body.dump(), [callBack](bool failed, const std::optional<std::string>& text) {
            if (failed || !text) {
                LDebug::LogError(kMessageTitle, "PostFirebaseUserToken fetch video reward error");
                return;
            }
            const nlohmann::json answer = nlohmann::json::parse(*text, nullptr, false);
            const auto ok = answer.is_object() ? answer.find("success") : answer.end();
            // The order matters: `ok` is dereferenced only after the answer is known to be an
            // object that has the key. callBack receives the server's own true or false; a failed
            // request or a malformed answer is logged and does not reach it.
            if (answer.is_discarded() || !answer.is_object() || ok == answer.end() ||
                !ok->is_boolean()) {
                LDebug::LogError(kMessageTitle,
                                 "[Exception]PostFirebaseUserToken ex:not a "
                                 "FirebaseTokenCallBack");
                return;
            }
            if (callBack) callBack(ok->get<bool>());
        });
}

void FirebaseMessageManager::PostPendingToken() {
    if (_pendingToken.empty()) return;
    // The copy is needed: PostFirebaseUserToken takes a reference and clears _pendingToken before
    // it builds the body, so passing the member itself would post an empty token. If there is
    // still no login, the copy is stored back as pending.
    const std::string token = _pendingToken;
    PostFirebaseUserToken(token, nullptr);
}

void FirebaseMessageManager::OnMessageReceived(const platform::FirebaseMessage& message) {
    LDebug::Log(kMessageTitle, "Received a new message from: " + message.From);
    if (message.HasNotification) {
        LDebug::Log(kMessageTitle, "title: " + message.Title);
        LDebug::Log(kMessageTitle, "body: " + message.Body);
        LDebug::Log(kMessageTitle, "android channel_id: " + message.ChannelId);
        // Reported just for messages that carry a notification; a push with data alone is logged
        // below and not reported.
        StaticModule::RemoteNotificationReceive();
    }
    if (!message.From.empty()) LDebug::Log(kMessageTitle, "from: " + message.From);
    if (!message.Link.empty()) LDebug::Log(kMessageTitle, "link: " + message.Link);
    if (!message.Data.empty()) {
        std::string pairs;
        for (const auto& [k, v] : message.Data) pairs += "item key:" + k + ",value:" + v + ";";
        LDebug::Log(kMessageTitle,
                    "Count:" + std::to_string(message.Data.size()) + ",data:" + pairs);
    }
}
