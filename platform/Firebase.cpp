/*
 * Simulates three Firebase services: the dependency check, analytics and messaging. A check that
 * answers "Available" opens the gate for analytics, whose events then go to a JSON-lines file as
 * long as an event folder is set. Messaging keeps its own state and does not depend on that check.
 * Answers from the check, the token and subscriptions arrive one frame later and are dropped if
 * the state they belong to was reset in between; messages are delivered at once.
 */
#include "platform/Firebase.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "platform/EventLogFile.h"

namespace platform {

namespace {

struct AppState {
    DependencyStatus simulated = DependencyStatus::Available;
    bool available = false;
    // Bumped by Reset so that an answer still on its way belongs to no run.
    std::uint64_t generation = 0;
};

AppState& App() {
    static AppState state;
    return state;
}

EventLogFile& FirebaseFile() {
    static EventLogFile file(FirebaseAnalytics::FileName);
    return file;
}

// Status and generation are copies made when the check began, so changing the simulated status
// during the frame affects just later checks.
engine::Routine Answer(std::uint64_t generation, DependencyStatus status,
                       std::function<void(DependencyStatus)> onChecked) {
    co_await engine::Wait::NextFrame();
    if (generation != App().generation) co_return;
    // Set before the callback, which may therefore log events straight away. Other statuses leave
    // the flag as it was, so an earlier success holds until Reset.
    if (status == DependencyStatus::Available) App().available = true;
    if (onChecked) onChecked(status);
}

// Whether an event would be kept: asked before its parameters are made, so that an
// event nobody keeps (a run without a user folder) costs nothing mid-battle.
bool KeepsEvents() {
    return App().available && !EventLogFile::Folder().empty();
}

void Write(const std::string& name, nlohmann::ordered_json params) {
    if (!KeepsEvents()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = name;
    line["params"] = std::move(params);
    FirebaseFile().Append(line);
}

// Builds the parameter object for events with a single parameter. The JSON value keeps the type of
// the LogEvent overload that passed it, so numbers stay numbers in the file.
nlohmann::ordered_json One(const std::string& parameterName, nlohmann::ordered_json value) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params[parameterName] = std::move(value);
    return params;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached by a value outside the enumeration, such as one cast from an integer. The switch has
    // no default, which lets compilers warn when a new status is not handled.
    return "UnavailableOther";
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked) {
    engine::Engine::Get().scheduler().Start(
        Answer(App().generation, App().simulated, std::move(onChecked)));
}

void FirebaseApp::SetSimulatedDependencyStatus(DependencyStatus status) {
    App().simulated = status;
}

bool FirebaseApp::DependenciesAvailable() {
    return App().available;
}

// Closes the gate for analytics until a new check succeeds. The event file and messaging have
// their own resets and are not touched here.
void FirebaseApp::Reset() {
    AppState& s = App();
    s.simulated = DependencyStatus::Available;
    s.available = false;
    ++s.generation;
}

bool FirebaseAnalytics::Recording() {
    return KeepsEvents();
}

// Like the overloads below, asks Recording first so that no JSON is built for an event that would
// be dropped.
void FirebaseAnalytics::LogEvent(const std::string& name) {
    if (!Recording()) return;
    Write(name, nlohmann::ordered_json::object());
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 int value) {
    if (!Recording()) return;
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 std::int64_t value) {
    if (!Recording()) return;
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 double value) {
    if (!Recording()) return;
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& value) {
    if (!Recording()) return;
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name,
                                 const std::vector<FirebaseParameter>& parameters) {
    if (!Recording()) return;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const FirebaseParameter& p : parameters) {
        // Assigning by name means that a repeated parameter keeps its first position but takes the
        // last value: level=1, score=5, level=2 is written as level 2, score 5.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    Write(name, std::move(params));
}

std::filesystem::path FirebaseAnalytics::FilePath() {
    return FirebaseFile().Path();
}

// Closes the file but leaves the availability flag alone, so later events are still kept and
// reopen the file.
void FirebaseAnalytics::Reset() {
    FirebaseFile().Reset();
}

namespace {
// Has its own generation, apart from the one of the dependency check, so resetting one service
// does not cancel answers of the other.
struct MessagingState {
    FirebaseMessaging::TokenHandler onToken;
    FirebaseMessaging::MessageHandler onMessage;
    std::vector<std::string> topics;
    bool registered = false;
    std::uint64_t generation = 0;
};

MessagingState& M() {
    static MessagingState state;
    return state;
}

// 40 hexadecimal digits from the device id (FNV-1a, twice salted): no draw from the
// game's random generator, whose sequence the battles depend on.
std::string TokenFor(const std::string& deviceId) {
    std::string token;
    // Each salt gives one 64-bit hash printed as 16 digits. Three make 48 digits, and the cut to
    // 40 keeps the first two whole and 8 digits of the third. The unsigned product wraps by
    // definition, so the same device id gives the same token in every run.
    for (std::uint64_t salt : {0x6c68ULL, 0x6663ULL, 0x6d73ULL}) {
        std::uint64_t h = 1469598103934665603ULL ^ salt;
        for (unsigned char c : deviceId) h = (h ^ c) * 1099511628211ULL;
        char part[17];
        std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(h));
        token += part;
    }
    return token.substr(0, 40);
}

engine::Routine SendToken(std::uint64_t generation, std::string token) {
    co_await engine::Wait::NextFrame();
    // The handler is looked up after the wait, so it may be set after registration was enabled, as
    // long as that happens before the routine resumes.
    if (generation != M().generation || !M().onToken) co_return;
    M().onToken(token);
}

engine::Routine Subscribed(std::uint64_t generation, bool ok, std::function<void(bool)> onDone) {
    co_await engine::Wait::NextFrame();
    if (generation != M().generation || !onDone) co_return;
    onDone(ok);
}
}  // namespace

void FirebaseMessaging::SetTokenReceived(TokenHandler handler) {
    M().onToken = std::move(handler);
}

void FirebaseMessaging::SetMessageReceived(MessageHandler handler) {
    M().onMessage = std::move(handler);
}

void FirebaseMessaging::SetTokenRegistrationOnInitEnabled(bool enabled,
                                                          const std::string& deviceId) {
    // The first enabling call registers and sends the token; later ones do nothing until Reset.
    // Passing false does not undo a registration.
    if (!enabled || M().registered) return;
    M().registered = true;
    engine::Engine::Get().scheduler().Start(SendToken(M().generation, TokenFor(deviceId)));
}

void FirebaseMessaging::SubscribeAsync(const std::string& topic, std::function<void(bool)> onDone) {
    // Topic names as the service takes them: letters, digits and -_.~% only.
    const bool ok = !topic.empty() && topic.size() <= 900 &&
                    topic.find_first_not_of(
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                        "0123456789-_.~%") == std::string::npos;
    // The topic is listed at once, while the result follows a frame later. Subscribing again to a
    // listed topic succeeds without a second entry; a refused name, such as one with a space, is
    // not listed and answers false.
    if (ok && std::find(M().topics.begin(), M().topics.end(), topic) == M().topics.end())
        M().topics.push_back(topic);
    engine::Engine::Get().scheduler().Start(Subscribed(M().generation, ok, std::move(onDone)));
}

const std::vector<std::string>& FirebaseMessaging::Topics() {
    return M().topics;
}

// Runs the handler directly inside this call, with no frame in between. A message that arrives
// while no handler is set is dropped, not queued.
void FirebaseMessaging::Deliver(const FirebaseMessage& message) {
    if (M().onMessage) M().onMessage(message);
}

// Handlers are removed as well, so they must be set again for the next run. Raising the generation
// silences tokens and subscription answers still waiting, even if new handlers are set before they
// resume.
void FirebaseMessaging::Reset() {
    MessagingState& m = M();
    m.onToken = nullptr;
    m.onMessage = nullptr;
    m.topics.clear();
    m.registered = false;
    ++m.generation;
}

}  // namespace platform
