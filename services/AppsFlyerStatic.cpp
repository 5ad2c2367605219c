/*
 * Forwards analytics events to the AppsFlyer SDK. The overloads and stage methods all end in
 * sendEvent, which is given a name and a map of text values, so numbers are turned into decimal
 * text on the way. The object keeps no state of its own between calls.
 */
#include "services/AppsFlyerStatic.h"

#include "platform/AppsFlyer.h"

using platform::AppsFlyer;

void AppsFlyerStatic::LogEvent(const std::string& name) {
    AppsFlyer::sendEvent(name, {});
}

void AppsFlyerStatic::LogEvent(const std::string& name, const std::string& parameterName,
                               std::int32_t value) {
    // The number travels as text: 3 is sent as "3".
    AppsFlyer::sendEvent(name, {{parameterName, std::to_string(value)}});
}

void AppsFlyerStatic::LogEvent(const std::string& name, const std::string& parameterName,
                               const std::string& value) {
    AppsFlyer::sendEvent(name, {{parameterName, value}});
}

void AppsFlyerStatic::LogEvent(const std::string& name,
                               const std::vector<StaticParameter>& parameters) {
    // The map orders parameters by name, so the order of the list is not kept. An empty list still
    // sends the event, with no parameters.
    std::map<std::string, std::string> values;
    for (const StaticParameter& p : parameters) {
        // A repeated name replaces the earlier entry rather than failing the event.
        values[p.Name] =
            p.Type == StaticParameterType::Int ? std::to_string(p.IntValue) : p.StringValue;
    }
    AppsFlyer::sendEvent(name, values);
}

void AppsFlyerStatic::BeginStage(const std::string& stageId) {
    AppsFlyer::sendEvent("BeginStage", {{"stageId", stageId}});
}

void AppsFlyerStatic::CompletedStage(const std::string& stageId) {
    AppsFlyer::sendEvent("CompletedStage", {{"stageId", stageId}});
}

void AppsFlyerStatic::FailedStage(const std::string& stageId, const std::string& cause) {
    AppsFlyer::sendEvent("FailedStage", {{"stageId", stageId}, {"cause", cause}});
}

void AppsFlyerStatic::LevelUp(std::int32_t level) {
    AppsFlyer::sendEvent("LevelUp", {{"level", std::to_string(level)}});
}

// Deliberately empty: the account id is not passed to AppsFlyer.
void AppsFlyerStatic::SetAccount(const std::string&) {}

bool AppsFlyerStatic::Recording() const {
    return platform::AppsFlyer::Recording();
}
