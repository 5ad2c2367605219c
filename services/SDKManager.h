#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "services/ADTypes.h"

namespace engine {
class GameObject;
}

// The static entry to the vendor SDKs: start-up, and the ad functions between the
// game's ad rules and the mediation manager (analytics events, waiting for a
// rewarded video, the interstitial fallback).
class SDKManager {
public:
    // The persistent object that carries the SDK components; made once.
    static inline engine::Weak<engine::GameObject> SDKManagerObj;
    // Checks made by the rewarded-video wait now running; a new wait resets it.
    static inline int moreRewardADTryCount = 0;

    // Starts the SDKs; the mediation SDK is the one there is so far. A second call
    // makes no second object.
    static void InitSDK();

    static bool IsInterstitialReady();
    static bool IsRewardedAdReady();
    static void ShowInterstitialAds(const std::string& pos, ADCallBack callBack);
    // Shows a rewarded video now, or opens the ad-loading dialog and checks once a
    // second; after ten checks an interstitial stands in, else a toast and false.
    static void ShowRewardAndRetry(const std::string& pos, ADCallBack callBack);
    static void ShowRewardedAd(ADCallBack callBack);
    // One check of the wait: `waitTime` milliseconds, then a look at the video.
    static engine::Routine CheckMoreRewardADStateAsync(std::string pos, ADCallBack callBack,
                                                       int waitTime);
    static void ShowBanner();
    static void HideBanner();
    // At the bottom centre of the screen.
    static void ShowMRec();
    static void HideMRec();
    static bool NoAutoAD() { return false; }

private:
    static void StartCheck(const std::string& pos, const ADCallBack& callBack, int waitTime);
    static void SetTryCount(int count);
};
