#include "platform/Firebase.h"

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

engine::Routine Answer(std::uint64_t generation, DependencyStatus status,
                       std::function<void(DependencyStatus)> onChecked) {
    co_await engine::Wait::NextFrame();
    if (generation != App().generation) co_return;
    if (status == DependencyStatus::Available) App().available = true;
    if (onChecked) onChecked(status);
}

void Write(const std::string& name, nlohmann::ordered_json params) {
    if (!App().available) return;
    if (EventLogFile::Folder().empty()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = name;
    line["params"] = std::move(params);
    FirebaseFile().Append(line);
}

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

void FirebaseApp::Reset() {
    AppState& s = App();
    s.simulated = DependencyStatus::Available;
    s.available = false;
    ++s.generation;
}

void FirebaseAnalytics::LogEvent(const std::string& name) {
    Write(name, nlohmann::ordered_json::object());
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 int value) {
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 std::int64_t value) {
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 double value) {
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& value) {
    Write(name, One(parameterName, value));
}

void FirebaseAnalytics::LogEvent(const std::string& name,
                                 const std::vector<FirebaseParameter>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const FirebaseParameter& p : parameters) {
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    Write(name, std::move(params));
}

std::filesystem::path FirebaseAnalytics::FilePath() {
    return FirebaseFile().Path();
}

void FirebaseAnalytics::Reset() {
    FirebaseFile().Reset();
}

}  // namespace platform
