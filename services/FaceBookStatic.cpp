/*
 * Sends analytics events to Facebook as app events. Every logging method goes through the local
 * Log helper, which is the one place that checks whether the SDK is ready. Parameters are gathered
 * in a map from name to value, and numbers stay numbers instead of becoming text.
 */
#include "services/FaceBookStatic.h"

#include "platform/Facebook.h"

using platform::FB;

namespace {
// Events logged before initialization are lost, not queued. The empty optional means there is no
// value to sum.
void Log(const std::string& name, const std::map<std::string, FB::Value>& parameters = {}) {
    if (!FB::IsInitialized()) return;
    FB::LogAppEvent(name, std::nullopt, parameters);
}
}  // namespace

void FaceBookStatic::LogEvent(const std::string& name) {
    Log(name);
}

void FaceBookStatic::LogEvent(const std::string& name, const std::string& parameterName,
                              std::int32_t value) {
    Log(name, {{parameterName, static_cast<int>(value)}});
}

void FaceBookStatic::LogEvent(const std::string& name, const std::string& parameterName,
                              const std::string& value) {
    Log(name, {{parameterName, value}});
}

void FaceBookStatic::LogEvent(const std::string& name,
                              const std::vector<StaticParameter>& parameters) {
    // The map keeps one entry per name: if "level" comes twice, with 1 and then 2, only 2 is sent.
    std::map<std::string, FB::Value> map;
    for (const StaticParameter& p : parameters) {
        // A repeated name replaces the earlier entry rather than failing the event.
        if (p.Type == StaticParameterType::Int) {
            map[p.Name] = static_cast<int>(p.IntValue);
        } else {
            map[p.Name] = p.StringValue;
        }
    }
    Log(name, map);
}

void FaceBookStatic::BeginStage(const std::string& stageId) {
    // Stage and level events use their own names with underscores here, so they differ from the
    // names sent to AppsFlyer.
    Log("Stage_Begin", {{"stageId", stageId}});
}

void FaceBookStatic::CompletedStage(const std::string& stageId) {
    Log("Stage_Completed", {{"stageId", stageId}});
}

void FaceBookStatic::FailedStage(const std::string& stageId, const std::string& cause) {
    Log("Stage_Failed", {{"stageId", stageId}, {"cause", cause}});
}

void FaceBookStatic::LevelUp(std::int32_t level) {
    Log("Level_Up", {{"level", static_cast<int>(level)}});
}

// The account id is not passed to Facebook.
void FaceBookStatic::SetAccount(const std::string&) {}

bool FaceBookStatic::Recording() const {
    return platform::FB::Recording();
}
