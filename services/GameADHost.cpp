/*
 * Connects the ad module to the rest of the game and keeps no state of its own. Reports about
 * rewarded and interstitial ads go to StaticModule, with any placement text passed on unchanged.
 * Texts are looked up by tag in LocalizationManager, and short messages go to the floating window.
 */
#include "services/GameADHost.h"

#include "engine/Engine.h"
#include "framework/FloatingWindow.h"
#include "framework/LocalizationManager.h"
#include "services/StaticModule.h"

void GameADHost::RewardTriger(const std::string& pos) { StaticModule::RewardTriger(pos); }
void GameADHost::WatchRewardAds(const std::string& pos) { StaticModule::WatchRewardAds(pos); }
void GameADHost::RewardLoading() { StaticModule::RewardLoading(); }
void GameADHost::RewardLoadingYes() { StaticModule::RewardLoadingYes(); }
void GameADHost::RewardLoadingReplace() { StaticModule::RewardLoadingReplace(); }
void GameADHost::RewardLoadingNo() { StaticModule::RewardLoadingNo(); }
void GameADHost::RewardCompleted() { StaticModule::RewardCompleted(); }
void GameADHost::RewardCancel() { StaticModule::RewardCancel(); }
void GameADHost::ADInsertitialTriger(const std::string& pos) { StaticModule::ADInsertitialTriger(pos); }
void GameADHost::WatchInsertitialAds(const std::string& pos) { StaticModule::WatchInsertitialAds(pos); }
void GameADHost::ADInsertitialNo() { StaticModule::ADInsertitialNo(); }

void GameADHost::ShowADLoadingDialog() {
    // The loading dialog is drawn once it sits on the dialog framework; the wait itself
    // (ten checks, then the fallback) runs in the ad module either way.
    engine::Engine::Get().log().Write(engine::LogType::Log, "Waiting for a video to load");
}

// Nothing to close, since ShowADLoadingDialog opens no window.
void GameADHost::CloseADLoadingDialog() {}

void GameADHost::ShowFloatingWindow(const std::string& text) {
    // The message is dropped, not queued, while the floating window is not set up.
    if (FloatingWindow::IsInited()) FloatingWindow::Instance()->Show(text);
}

std::string GameADHost::GetTextByTag(const std::string& tag) { return LocalizationManager::Instance().GetTextByTag(tag); }
