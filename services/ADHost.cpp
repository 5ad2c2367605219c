/*
 * Turns ad events and screen requests into log lines, and holds the one IADHost that callers reach
 * through ADHost::Get. A host installed at start-up replaces the logging one, which is otherwise
 * created on first use.
 */
#include "services/ADHost.h"

#include "framework/LDebug.h"
#include "framework/StaticReset.h"

namespace {
void Write(const std::string& line) {
    LDebug::Log("ADHost", line);
}
}  // namespace

void LoggingADHost::RewardTriger(const std::string& pos) {
    Write("AD_Reward_Triger pos:" + pos);
}
void LoggingADHost::WatchRewardAds(const std::string& pos) {
    Write("AD_Reward_Watch pos:" + pos);
}
void LoggingADHost::RewardLoading() {
    Write("AD_Reward_Loading");
}
void LoggingADHost::RewardLoadingYes() {
    Write("AD_Reward_Loading_Yes");
}
void LoggingADHost::RewardLoadingReplace() {
    Write("AD_Reward_Loading_Replace");
}
void LoggingADHost::RewardLoadingNo() {
    Write("AD_Reward_Loading_No");
}
void LoggingADHost::RewardCompleted() {
    Write("AD_Reward_Completed");
}
void LoggingADHost::RewardCancel() {
    Write("AD_Reward_Cancel");
}
void LoggingADHost::ADInsertitialTriger(const std::string& pos) {
    Write("AD_Insertitial_Triger pos:" + pos);
}
void LoggingADHost::WatchInsertitialAds(const std::string& pos) {
    Write("AD_Insertitial_Watch pos:" + pos);
}
void LoggingADHost::ADInsertitialNo() {
    Write("AD_Insertitial_No");
}
void LoggingADHost::ShowADLoadingDialog() {
    Write("ADLoadingDialog open");
}
void LoggingADHost::CloseADLoadingDialog() {
    Write("ADLoadingDialog close");
}
void LoggingADHost::ShowFloatingWindow(const std::string& text) {
    Write("FloatingWindow " + text);
}

// A static inside the function is built on first use, so it is ready even for calls made during
// static initialisation.
std::unique_ptr<IADHost>& ADHost::Slot() {
    static std::unique_ptr<IADHost> host;
    return host;
}

IADHost& ADHost::Get() {
    if (!Slot()) Install(std::make_unique<LoggingADHost>());
    return *Slot();
}

// Replacing a host destroys the old one, so references from an earlier Get must not be kept.
void ADHost::Install(std::unique_ptr<IADHost> host) {
    const bool first = !Slot();
    Slot() = std::move(host);
    // Only filling an empty slot registers the reset; a replacement is covered by the earlier
    // registration.
    if (first) Tessel::StaticReset::Register([] { Slot().reset(); });
}
