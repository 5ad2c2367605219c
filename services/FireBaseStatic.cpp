/*
 * Adapts the analytics sink interface to platform::FirebaseAnalytics: an event call is converted
 * to that API's parameter types and passed straight on, with no state kept here. Stage and level
 * calls become events with fixed names and keys. Recording() hands on the platform's own answer,
 * which the hub asks for before it forwards a call.
 */
#include "services/FireBaseStatic.h"

#include "platform/Firebase.h"

using platform::FirebaseAnalytics;

void FireBaseStatic::LogEvent(const std::string& name) {
    FirebaseAnalytics::LogEvent(name);
}

void FireBaseStatic::LogEvent(const std::string& name, const std::string& parameterName,
                              std::int32_t value) {
    FirebaseAnalytics::LogEvent(name, parameterName, static_cast<int>(value));
}

void FireBaseStatic::LogEvent(const std::string& name, const std::string& parameterName,
                              const std::string& value) {
    FirebaseAnalytics::LogEvent(name, parameterName, value);
}

void FireBaseStatic::LogEvent(const std::string& name,
                              const std::vector<StaticParameter>& parameters) {
    std::vector<platform::FirebaseParameter> list;
    list.reserve(parameters.size());
    for (const StaticParameter& p : parameters) {
        // Type decides which field is read; the other still holds its default. A parameter built
        // with the number 7 goes out as a 64-bit 7, and its StringValue is ignored.
        if (p.Type == StaticParameterType::Int) {
            list.push_back({p.Name, static_cast<std::int64_t>(p.IntValue)});
        } else {
            list.push_back({p.Name, p.StringValue});
        }
    }
    FirebaseAnalytics::LogEvent(name, list);
}

void FireBaseStatic::BeginStage(const std::string& stageId) {
    FirebaseAnalytics::LogEvent("Stage_Begin", "stageId", stageId);
}

void FireBaseStatic::CompletedStage(const std::string& stageId) {
    FirebaseAnalytics::LogEvent("Stage_Completed", "stageId", stageId);
}

void FireBaseStatic::FailedStage(const std::string& stageId, const std::string& cause) {
    FirebaseAnalytics::LogEvent("Stage_Failed", {{"stageId", stageId}, {"cause", cause}});
}

void FireBaseStatic::LevelUp(std::int32_t level) {
    FirebaseAnalytics::LogEvent("level_up", "level", static_cast<int>(level));
}

void FireBaseStatic::SetAccount(const std::string&) {}

bool FireBaseStatic::Recording() const {
    return platform::FirebaseAnalytics::Recording();
}
