/*
 * Fulfils the IStatic interface with empty bodies, so it can stand wherever a sink is expected: it
 * keeps no state, reads none of its arguments and has no order of calls to respect.
 */
#pragma once
#include "services/IStatic.h"

// A sink that is not installed: every call does nothing.
class TalkingDataStatic final : public IStatic {
public:
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::string&, std::int32_t) override {}
    void LogEvent(const std::string&, const std::string&, const std::string&) override {}
    void LogEvent(const std::string&, const std::vector<StaticParameter>&) override {}
    void BeginStage(const std::string&) override {}
    void CompletedStage(const std::string&) override {}
    void FailedStage(const std::string&, const std::string&) override {}
    void LevelUp(std::int32_t) override {}
    void SetAccount(const std::string&) override {}
};
