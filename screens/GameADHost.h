/*
 * Implements the ad service's host interface on the game's side, so that the ad flow can call
 * through IADHost without knowing the game's screens. The class adds no data members.
 */
#pragma once
#include "services/ADHost.h"

// The ad flow's links into the game: analytics, the toast, texts, the loading wait.
class GameADHost final : public IADHost {
public:
    void RewardTriger(const std::string& pos) override;
    void WatchRewardAds(const std::string& pos) override;
    void RewardLoading() override;
    void RewardLoadingYes() override;
    void RewardLoadingReplace() override;
    void RewardLoadingNo() override;
    void RewardCompleted() override;
    void RewardCancel() override;
    void ADInsertitialTriger(const std::string& pos) override;
    void WatchInsertitialAds(const std::string& pos) override;
    void ADInsertitialNo() override;
    // This and the close below may be called repeatedly, as both check the dialog's state first.
    void ShowADLoadingDialog() override;
    void CloseADLoadingDialog() override;
    void ShowFloatingWindow(const std::string& text) override;
    std::string GetTextByTag(const std::string& tag) override;
};
