/*
 * Separates the ad service's interface from its static entry point. A call on IADDelegate gets the
 * installed service through Delegate() and passes its arguments on, so even a query such as
 * IsBannerShowing() creates the service when there is none.
 */
#pragma once
#include <memory>
#include <string>

#include "services/ADTypes.h"

// One implementation of the game's ad service.
class IAD {
public:
    // Needed because the owning unique_ptr destroys the service through this base type.
    virtual ~IAD() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool IsBannerShowing() = 0;
    // `pos` is the placement text; `callBack` may be empty.
    virtual void ShowInterstitialAds(const std::string& pos, ADCallBack callBack) = 0;
    virtual void ShowRewardedAd(const std::string& pos, ADCallBack callBack) = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void ShowMRec() = 0;
    virtual void HideMRec() = 0;
    virtual bool IsMRecShowing() = 0;
};

// Holds the installed IAD (a MAXADDelegate, made on first use) and forwards to it.
class IADDelegate {
public:
    // The reference is good until the static reset destroys the service, so ask again rather than
    // store it.
    static IAD& Delegate();

    static void ShowBanner() { Delegate().ShowBanner(); }
    static void HideBanner() { Delegate().HideBanner(); }
    static bool IsBannerShowing() { return Delegate().IsBannerShowing(); }
    static void ShowInterstitialAds(const std::string& pos, ADCallBack callBack) {
        Delegate().ShowInterstitialAds(pos, std::move(callBack));
    }
    static void ShowRewardedAd(const std::string& pos, ADCallBack callBack) {
        Delegate().ShowRewardedAd(pos, std::move(callBack));
    }
    static bool IsInterstitialReady() { return Delegate().IsInterstitialReady(); }
    static bool IsRewardedAdReady() { return Delegate().IsRewardedAdReady(); }
    static void ShowMRec() { Delegate().ShowMRec(); }
    static void HideMRec() { Delegate().HideMRec(); }
    static bool IsMRecShowing() { return Delegate().IsMRecShowing(); }

private:
    // Returns the slot itself by reference, so that creation and reset act on the same pointer.
    static std::unique_ptr<IAD>& _delegate();
};
