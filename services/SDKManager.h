#pragma once
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "services/ADTypes.h"

namespace engine {
class GameObject;
}

// The static entry to the vendor SDKs: start-up in its fixed order, the install
// attribution (organic flag, referral, invitation link), and the ad functions between
// the game's ad rules and the mediation manager (analytics events, waiting for a
// rewarded video, the interstitial fallback).
class SDKManager {
public:
    // Stored in the platform's settings; 1 while the installation counts as organic.
    static constexpr const char* OrganicInstallKey = "AppsFlyerOrganicInstall";

    // The persistent object that carries the SDK components; made once.
    static inline engine::Weak<engine::GameObject> SDKManagerObj;
    // Checks made by the rewarded-video wait now running; a new wait resets it.
    static inline int moreRewardADTryCount = 0;
    // Raised with false when the installation becomes non-organic.
    static inline engine::Event<bool> OnOrganicInstallValueChange;
    // The referral has been sent in this run.
    static inline bool setReferUserFlag = false;
    // Where the referral and the invitation link go: the user system, wired above.
    static inline std::function<void(int userId)> referUserHandler;
    static inline std::function<void(const std::string& link)> shareLinkHandler;

    // The remote configuration's defaults handed to Firebase at start-up.
    static std::map<std::string, nlohmann::json> firebaseRemoteConfigDefaults();

    // Firebase, the mediation SDK (which starts attribution once it is ready), the
    // Facebook SDK, then the attribution completions. A second call makes no second
    // object, and each SDK skips what it has done.
    static void InitSDK();

    static bool IsOrganicInstall();
    static void SetAppsFlyerOrganicInstallStatus(bool isOrganic);
    static void SetAppsFlyerNonOrganicInstall();
    static void AppsFlyerSetCallBack(std::function<void(bool, const std::string&)> conversion,
                                     std::function<void(const std::string&)> inviteLink);
    // `ret`: organic or a Google or Facebook source; `info`: the inviting user's id.
    static void AppsFlyerConversionDataCallBack(bool ret, const std::string& info);
    static void AppsFlyerLinkCallBack(const std::string& info);
    // Asks for an invitation link; it arrives through AppsFlyerLinkCallBack.
    static void AppsFlyerGenerateInviteLink(const std::string& userName, const std::string& userID);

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
    static void RegisterReset();
    static void SetTryCount(int count);
};
