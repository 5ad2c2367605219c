#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class StaticParameterType : std::int32_t { Int = 0, String = 1 };

// One named event parameter, holding an integer or a text by its Type.
struct StaticParameter {
    StaticParameter(std::string name, std::string value)
        : Name(std::move(name)), StringValue(std::move(value)), Type(StaticParameterType::String) {}
    StaticParameter(std::string name, std::int32_t value)
        : Name(std::move(name)), IntValue(value), Type(StaticParameterType::Int) {}

    std::string Name;
    std::string StringValue;
    std::int32_t IntValue = 0;
    StaticParameterType Type;
};

// One analytics service as the hub sees it. Every installed sink receives every call.
class IStatic {
public:
    virtual ~IStatic() = default;
    // False while the service would drop what it is sent: the hub then skips it, so that
    // an event nobody keeps builds no parameters (the level's end, the chest mid-battle).
    virtual bool Recording() const { return true; }
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName,
                          std::int32_t value) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName,
                          const std::string& value) = 0;
    virtual void LogEvent(const std::string& name,
                          const std::vector<StaticParameter>& parameters) = 0;
    virtual void BeginStage(const std::string& stageId) = 0;
    virtual void CompletedStage(const std::string& stageId) = 0;
    virtual void FailedStage(const std::string& stageId, const std::string& cause) = 0;
    virtual void LevelUp(std::int32_t level) = 0;
    virtual void SetAccount(const std::string& accountId) = 0;
};
