#pragma once
#include "services/IADDelegate.h"

// Desktop testing without a network: full-screen requests go to the test panel
// (EditorADManager); banner and MREC are flags.
class EditorADDelegate final : public IAD {
public:
    void ShowBanner() override { _isBannerShow = true; }
    void HideBanner() override { _isBannerShow = false; }
    bool IsBannerShowing() override { return _isBannerShow; }
    void ShowInterstitialAds(const std::string& pos, ADCallBack callBack) override;
    void ShowRewardedAd(const std::string& pos, ADCallBack callBack) override;
    bool IsInterstitialReady() override { return true; }
    bool IsRewardedAdReady() override { return true; }
    void ShowMRec() override;
    void HideMRec() override;
    bool IsMRecShowing() override { return _isMRecShow; }

private:
    bool _isBannerShow = false;
    bool _isMRecShow = false;
};
