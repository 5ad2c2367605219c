/*
 * Simulates the Facebook SDK's start-up, deferred link and event log around one process-wide
 * state. Init and the link request each start a routine that answers on the next frame, unless a
 * reset has raised the generation meanwhile. Events are written to a JSON-lines file once start-up
 * has succeeded and an event folder is set.
 */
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
    std::string deferredLink;
    std::uint64_t generation = 0;  // bumped by Reset: late completions belong to no run
};

State& S() {
    static State state;
    return state;
}

EventLogFile& FacebookFile() {
    static EventLogFile file(FB::FileName);
    return file;
}

engine::Routine Complete(std::uint64_t generation, bool success,
                         std::function<void()> onInitComplete) {
    co_await engine::Wait::NextFrame();
    if (generation != S().generation) co_return;
    // Set before the callback runs, so the caller can read the outcome there. A failed start-up
    // does not clear an earlier success.
    if (success) S().initialized = true;
    // The SDK calls back either way; the caller reads IsInitialized to tell.
    if (onInitComplete) onInitComplete();
}

engine::Routine AnswerLink(std::uint64_t generation, std::string link,
                           std::function<void(const FB::AppLinkResult&)> callback) {
    co_await engine::Wait::NextFrame();
    if (generation != S().generation || !callback) co_return;
    FB::AppLinkResult result;
    // Without a link RawResult stays empty, which is how the callback tells that there was none;
    // Error stays empty in both cases.
    if (!link.empty()) {
        nlohmann::ordered_json raw;
        raw["target_url"] = link;
        raw["ref"] = "deferred_app_link";
        result.RawResult = raw.dump();
    }
    callback(result);
}

}  // namespace

void FB::SetDeferredAppLink(const std::string& url) {
    S().deferredLink = url;
}

void FB::FetchDeferredAppLinkData(std::function<void(const AppLinkResult&)> callback) {
    // The link is copied at the time of the request, so changing it during the frame does not
    // alter an answer under way.
    engine::Engine::Get().scheduler().Start(
        AnswerLink(S().generation, S().deferredLink, std::move(callback)));
}

void FB::Init(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideUnity*/) {
    // The simulated outcome is fixed now, not when the routine resumes.
    engine::Engine::Get().scheduler().Start(
        Complete(S().generation, S().simulatedSuccess, std::move(onInitComplete)));
}

bool FB::IsInitialized() {
    return S().initialized;
}

void FB::SetSimulatedInitSuccess(bool success) {
    S().simulatedSuccess = success;
}

bool FB::Recording() {
    return S().initialized && !EventLogFile::Folder().empty();
}

void FB::LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                     const std::map<std::string, Value>& parameters) {
    if (!Recording()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = logEvent;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Not a structured binding: clang 14 cannot capture one in the lambda.
    for (const auto& entry : parameters) {
        // The visit keeps each value's own type: an int 3 is written as the number 3, a string "3"
        // as quoted text.
        std::visit([&](const auto& v) { params[entry.first] = v; }, entry.second);
    }
    line["params"] = std::move(params);
    // Left out of the line when absent, so an explicit 0 can be told from no value.
    if (valueToSum) line["valueToSum"] = *valueToSum;
    FacebookFile().Append(line);
}

std::filesystem::path FB::FilePath() {
    return FacebookFile().Path();
}

void FB::Reset() {
    State& s = S();
    s.initialized = false;
    s.simulatedSuccess = true;
    s.deferredLink.clear();
    ++s.generation;
    FacebookFile().Reset();
}

}  // namespace platform
