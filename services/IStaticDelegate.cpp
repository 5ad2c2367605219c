/*
 * Fans an analytics call out to the installed sinks. The public methods wrap their arguments in a
 * small lambda and give it to Dispatch, which checks the global switch, then asks a sink whether
 * it is recording before calling it. The sinks are built once on first use and outlive a static
 * reset; only the switch returns to open.
 */
#include "services/IStaticDelegate.h"

#include "framework/StaticReset.h"
#include "services/AppsFlyerStatic.h"
#include "services/FaceBookStatic.h"
#include "services/FireBaseStatic.h"

namespace {
// The order here is the order in which the sinks receive an event.
std::vector<std::unique_ptr<IStatic>> MakeStatics() {
    std::vector<std::unique_ptr<IStatic>> statics;
    statics.push_back(std::make_unique<FireBaseStatic>());
    statics.push_back(std::make_unique<FaceBookStatic>());
    statics.push_back(std::make_unique<AppsFlyerStatic>());
    return statics;
}
}  // namespace

const std::vector<std::unique_ptr<IStatic>>& IStaticDelegate::Statics() {
    static const std::vector<std::unique_ptr<IStatic>> _statics = MakeStatics();
    return _statics;
}

void IStaticDelegate::SetIsOpen(bool open) {
    // The reset is registered on the first change of the switch; until then _isOpen still has its
    // initial value and needs no restoring.
    static bool resetRegistered = false;
    _isOpen = open;
    if (!resetRegistered) {
        resetRegistered = true;
        Tessel::StaticReset::Register([] {
            _isOpen = true;
            resetRegistered = false;
        });
    }
}

template <class F>
void IStaticDelegate::Dispatch(F&& call) {
    // Returning here also means that a closed switch does not build the sinks.
    if (!_isOpen) return;
    for (const auto& s : Statics()) {
        // Asked anew for each call, so a sink that starts recording later gets events from then
        // on, without the earlier ones.
        if (s->Recording()) call(*s);
    }
}

void IStaticDelegate::LogEvent(const std::string& name) {
    Dispatch([&](IStatic& s) { s.LogEvent(name); });
}

void IStaticDelegate::LogEvent(const std::string& name, const std::string& parameterName,
                               std::int32_t value) {
    Dispatch([&](IStatic& s) { s.LogEvent(name, parameterName, value); });
}

void IStaticDelegate::LogEvent(const std::string& name, const std::string& parameterName,
                               const std::string& value) {
    Dispatch([&](IStatic& s) { s.LogEvent(name, parameterName, value); });
}

void IStaticDelegate::LogEvent(const std::string& name,
                               const std::vector<StaticParameter>& parameters) {
    Dispatch([&](IStatic& s) { s.LogEvent(name, parameters); });
}

void IStaticDelegate::BeginStage(const std::string& stageId) {
    Dispatch([&](IStatic& s) { s.BeginStage(stageId); });
}

void IStaticDelegate::CompletedStage(const std::string& stageId) {
    Dispatch([&](IStatic& s) { s.CompletedStage(stageId); });
}

void IStaticDelegate::FailedStage(const std::string& stageId, const std::string& cause) {
    Dispatch([&](IStatic& s) { s.FailedStage(stageId, cause); });
}

void IStaticDelegate::LevelUp(std::int32_t level) {
    Dispatch([&](IStatic& s) { s.LevelUp(level); });
}

void IStaticDelegate::SetAccount(const std::string& accountId) {
    Dispatch([&](IStatic& s) { s.SetAccount(accountId); });
}
