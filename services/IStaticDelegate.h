#pragma once
#include <memory>
#include <vector>

#include "services/IStatic.h"

// Passes every analytics call on to the installed sinks, in their fixed order:
// Firebase, Facebook, AppsFlyer. Main thread only.
class IStaticDelegate {
public:
    // True from the start; while false every call is dropped.
    static bool IsOpen() { return _isOpen; }
    static void SetIsOpen(bool open);

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         std::int32_t value);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& value);
    static void LogEvent(const std::string& name, const std::vector<StaticParameter>& parameters);
    static void BeginStage(const std::string& stageId);
    static void CompletedStage(const std::string& stageId);
    static void FailedStage(const std::string& stageId, const std::string& cause);
    static void LevelUp(std::int32_t level);
    static void SetAccount(const std::string& accountId);

    // Built on first use and never changed afterwards.
    static const std::vector<std::unique_ptr<IStatic>>& Statics();

private:
    template <class F>
    static void Dispatch(F&& call);
    static inline bool _isOpen = true;
};
