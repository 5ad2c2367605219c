#include "services/EditorADManager.h"

#include "engine/GameObject.h"

void EditorADManager::SetPanel(engine::GameObject* panel, bool active) {
    // A panel that is missing or already destroyed is skipped, yet the request's callback is still
    // stored.
    if (!engine::IsNull(panel)) panel->SetActive(active);
}

void EditorADManager::ShowBanner() {
    SetPanel(_bannerPanel, true);
}
void EditorADManager::HideBanner() {
    SetPanel(_bannerPanel, false);
}

void EditorADManager::ShowInterstitial(std::function<void()> onCompleted) {
    // A new request replaces a pending one, whose callback is then never run.
    _onPlayInterstitialCompleted = std::move(onCompleted);
    SetPanel(_interstitialPanel, true);
}

void EditorADManager::ShowRewarded(std::function<void(bool)> onCompleted) {
    _onPlayRewardedCompleted = std::move(onCompleted);
    SetPanel(_rewardedPanel, true);
}

void EditorADManager::OnClickCloseInterstitial() {
    if (!_listening) return;
    SetPanel(_interstitialPanel, false);
    // Taken, so that a second click cannot complete the same request again.
    auto completed = std::move(_onPlayInterstitialCompleted);
    _onPlayInterstitialCompleted = nullptr;
    if (completed) completed();
}

void EditorADManager::OnClickCloseRewarded() {
    CloseRewarded(false);
}
void EditorADManager::OnClickCloseAndGetRewarded() {
    CloseRewarded(true);
}

void EditorADManager::CloseRewarded(bool result) {
    if (!_listening) return;
    SetPanel(_rewardedPanel, false);
    auto completed = std::move(_onPlayRewardedCompleted);
    // Cleared before the call, so a callback that asks for another video can store its own
    // completion without losing it.
    _onPlayRewardedCompleted = nullptr;
    if (completed) completed(result);
}
