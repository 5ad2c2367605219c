/*
 * Implements the ad interface without an ad SDK: the show calls run their callback with true
 * before they return, and the display calls do nothing.
 */
#pragma once
#include "services/IADDelegate.h"

// No ads: every request succeeds at once and nothing is ever shown.
class NullableADDelegate final : public IAD {
public:
    void ShowBanner() override {}
    void HideBanner() override {}
    bool IsBannerShowing() override { return false; }
    void ShowInterstitialAds(const std::string&, ADCallBack callBack) override {
        if (callBack) callBack(true);
    }
    void ShowRewardedAd(const std::string&, ADCallBack callBack) override {
        if (callBack) callBack(true);
    }
    // Both readiness checks answer true, so callers that test first go on to the show call and get
    // its success.
    bool IsInterstitialReady() override { return true; }
    bool IsRewardedAdReady() override { return true; }
    void ShowMRec() override {}
    void HideMRec() override {}
    bool IsMRecShowing() override { return false; }
};
