#pragma once
#include <functional>

#include "framework/ComponentSingleton.h"

namespace engine {
class GameObject;
}

// The desktop test panel that stands in for ads: a panel per kind, shown on request
// and closed by its buttons. The panels are optional objects of the scene; the
// buttons' clicks arrive through the three OnClick handlers, which act only while
// the panel is enabled.
class EditorADManager : public Tessel::ComponentSingleton<EditorADManager> {
public:
    engine::GameObject* _bannerPanel = nullptr;
    engine::GameObject* _interstitialPanel = nullptr;
    engine::GameObject* _rewardedPanel = nullptr;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial(std::function<void()> onCompleted);
    void ShowRewarded(std::function<void(bool)> onCompleted);

    // _btnCloseInterstitial: hides the panel and completes the interstitial.
    void OnClickCloseInterstitial();
    // _btnCloseRewarded: hides the panel, completes the video with false.
    void OnClickCloseRewarded();
    // _btnCloseAndGetRewarded: hides the panel, completes the video with true.
    void OnClickCloseAndGetRewarded();

    void OnEnable() override { _listening = true; }
    void OnDisable() override { _listening = false; }

private:
    static void SetPanel(engine::GameObject* panel, bool active);
    void CloseRewarded(bool result);

    std::function<void()> _onPlayInterstitialCompleted;
    std::function<void(bool)> _onPlayRewardedCompleted;
    bool _listening = false;
};
