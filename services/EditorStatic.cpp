/*
 * Writes analytics events to the log instead of sending them anywhere. Each method builds one line
 * of text and passes it to Write, which logs it under a common title.
 */
#include "services/EditorStatic.h"

#include "framework/LDebug.h"
#include "framework/StringFormat.h"

namespace {
void Write(const std::string& text) {
    LDebug::Log("IStatic", text);
}
}  // namespace

void EditorStatic::LogEvent(const std::string& name) {
    Write(name);
}

void EditorStatic::LogEvent(const std::string& name, const std::string& parameterName,
                            std::int32_t value) {
    // For the name "Buy", the parameter "count" and the value 3, the line reads "name:Buy
    // parameter:count int value:3".
    Write(StringFormat("name:{0} parameter:{1} int value:{2}", name, parameterName, value));
}

void EditorStatic::LogEvent(const std::string& name, const std::string& parameterName,
                            const std::string& value) {
    Write("name:" + name + " parameter:" + parameterName + " string value:" + value);
}

void EditorStatic::LogEvent(const std::string& name,
                            const std::vector<StaticParameter>& parameters) {
    // Only the number of parameters is logged, not their names or values.
    Write(StringFormat("name:{0} parameter length:{1} ", name, parameters.size()));
}

void EditorStatic::BeginStage(const std::string& stageId) {
    Write("BeginStage " + stageId);
}

void EditorStatic::CompletedStage(const std::string& stageId) {
    Write("CompletedStage " + stageId);
}

// The cause is left out of the line, so the log does not show why a stage failed.
void EditorStatic::FailedStage(const std::string& stageId, const std::string&) {
    Write("FailedStage " + stageId);
}

void EditorStatic::LevelUp(std::int32_t level) {
    Write(StringFormat("LevelUp {0}", level));
}

void EditorStatic::SetAccount(const std::string& accountId) {
    Write("SetAccount " + accountId);
}
