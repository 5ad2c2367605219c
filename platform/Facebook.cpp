#include "platform/Facebook.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "platform/EventLogFile.h"

namespace platform {

namespace {

struct State {
    bool initialized = false;
    bool simulatedSuccess = true;
    std::uint64_t generation = 0;  // bumped by Reset: late completions belong to no run
};

State& S() {
    static State state;
    return state;
}

EventLogFile& File() {
    static EventLogFile file(FB::FileName);
    return file;
}

engine::Routine Complete(std::uint64_t generation, bool success,
                         std::function<void()> onInitComplete) {
    co_await engine::Wait::NextFrame();
    if (generation != S().generation) co_return;
    if (success) S().initialized = true;
    // The SDK calls back either way; the caller reads IsInitialized to tell.
    if (onInitComplete) onInitComplete();
}

}  // namespace

void FB::Init(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideUnity*/) {
    engine::Engine::Get().scheduler().Start(
        Complete(S().generation, S().simulatedSuccess, std::move(onInitComplete)));
}

bool FB::IsInitialized() {
    return S().initialized;
}

void FB::SetSimulatedInitSuccess(bool success) {
    S().simulatedSuccess = success;
}

void FB::LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                     const std::map<std::string, Value>& parameters) {
    if (!S().initialized || EventLogFile::Folder().empty()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = logEvent;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Not a structured binding: clang 14 cannot capture one in the lambda.
    for (const auto& entry : parameters) {
        std::visit([&](const auto& v) { params[entry.first] = v; }, entry.second);
    }
    line["params"] = std::move(params);
    if (valueToSum) line["valueToSum"] = *valueToSum;
    File().Append(line);
}

std::filesystem::path FB::FilePath() {
    return File().Path();
}

void FB::Reset() {
    State& s = S();
    s.initialized = false;
    s.simulatedSuccess = true;
    ++s.generation;
    File().Reset();
}

}  // namespace platform
