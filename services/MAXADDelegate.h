/*
 * Declares the ad interface's implementation that passes its calls on and holds a single piece of
 * state of its own.
 */
#pragma once
#include "services/IADDelegate.h"

// The installed ads: through SDKManager to the mediation manager.
class MAXADDelegate final : public IAD {
public:
    void ShowBanner() override;
    void HideBanner() override;
    bool IsBannerShowing() override;
    void ShowInterstitialAds(const std::string& pos, ADCallBack callBack) override;
    void ShowRewardedAd(const std::string& pos, ADCallBack callBack) override;
    bool IsInterstitialReady() override;
    bool IsRewardedAdReady() override;
    void ShowMRec() override;
    void HideMRec() override;
    bool IsMRecShowing() override { return _isMRecShowing; }

private:
    // Written only by ShowMRec and HideMRec, so it changes with requests made through this object.
    bool _isMRecShowing = false;
};
