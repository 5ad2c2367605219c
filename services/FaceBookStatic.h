/*
 * Declares the Facebook implementation of IStatic, which code can use through that interface like
 * any other analytics target. It has no fields, so whether an event goes out depends on the SDK's
 * state at the time of the call.
 */
#pragma once
#include "services/IStatic.h"

// Facebook app events, logged with no value to sum; dropped while the SDK is not initialized.
class FaceBookStatic final : public IStatic {
public:
    bool Recording() const override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  std::int32_t value) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& value) override;
    // Takes integer and text parameters mixed in one list; each keeps its own type.
    void LogEvent(const std::string& name, const std::vector<StaticParameter>& parameters) override;
    void BeginStage(const std::string& stageId) override;
    void CompletedStage(const std::string& stageId) override;
    void FailedStage(const std::string& stageId, const std::string& cause) override;
    void LevelUp(std::int32_t level) override;
    // Required by the interface, but does nothing for Facebook.
    void SetAccount(const std::string& accountId) override;
};
