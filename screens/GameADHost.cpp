/*
 * Connects the ad flow to the rest of the game. The reward and interstitial events go unchanged to
 * StaticModule, while the other calls reach the loading dialog, the floating window and the
 * localized texts. No state is kept here: whether the loading dialog is up is asked of the dialog
 * manager on each call.
 */
#include "screens/GameADHost.h"

#include "engine/Engine.h"
#include "framework/Dialog.h"
#include "framework/FloatingWindow.h"
#include "framework/LocalizationManager.h"
#include "screens/ADLoadingDialog.h"
#include "services/StaticModule.h"

void GameADHost::RewardTriger(const std::string& pos) {
    StaticModule::RewardTriger(pos);
}
void GameADHost::WatchRewardAds(const std::string& pos) {
    StaticModule::WatchRewardAds(pos);
}
void GameADHost::RewardLoading() {
    StaticModule::RewardLoading();
}
void GameADHost::RewardLoadingYes() {
    StaticModule::RewardLoadingYes();
}
void GameADHost::RewardLoadingReplace() {
    StaticModule::RewardLoadingReplace();
}
void GameADHost::RewardLoadingNo() {
    StaticModule::RewardLoadingNo();
}
void GameADHost::RewardCompleted() {
    StaticModule::RewardCompleted();
}
void GameADHost::RewardCancel() {
    StaticModule::RewardCancel();
}
void GameADHost::ADInsertitialTriger(const std::string& pos) {
    StaticModule::ADInsertitialTriger(pos);
}
void GameADHost::WatchInsertitialAds(const std::string& pos) {
    StaticModule::WatchInsertitialAds(pos);
}
void GameADHost::ADInsertitialNo() {
    StaticModule::ADInsertitialNo();
}

// A dialog the manager already lists is not shown again, so repeated calls during one wait have no
// further effect.
void GameADHost::ShowADLoadingDialog() {
    using Veyloft::Dialog::DialogManager;
    if (!DialogManager::IsInited()) return;
    if (auto* d = DialogManager::Instance()->GetDialog<ADLoadingDialog>();
        d && !DialogManager::Instance()->IsListed(d))
        d->Show();
}

// The active check comes before the dialog is fetched, so a close without an open wait ends early
// and changes nothing.
void GameADHost::CloseADLoadingDialog() {
    using Veyloft::Dialog::DialogManager;
    if (!DialogManager::IsInited() || !DialogManager::Instance()->IsActive<ADLoadingDialog>())
        return;
    auto* d = DialogManager::Instance()->GetDialog<ADLoadingDialog>();
    if (d && DialogManager::Instance()->IsListed(d)) d->Deactivate();
}

// Without a floating window the text is dropped, not kept for later.
void GameADHost::ShowFloatingWindow(const std::string& text) {
    if (FloatingWindow::IsInited()) FloatingWindow::Instance()->Show(text);
}

std::string GameADHost::GetTextByTag(const std::string& tag) {
    return LocalizationManager::Instance().GetTextByTag(tag);
}
