/*
 * Connects the game to its ad, attribution, Firebase and Facebook SDKs through static functions
 * and static state. InitSDK creates the components, starts the SDKs and installs the attribution
 * callbacks, which update the stored organic flag and pass on a referral or share link. Ad calls
 * go to MAXSDKManager and report each stage to ADHost. A rewarded request with no video ready
 * becomes a chain of timed checks, counted in moreRewardADTryCount, that ends in a video, an
 * interstitial or a failure.
 */
#include "services/SDKManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/Job.h"
#include "framework/LDebug.h"
#include "framework/StaticReset.h"
#include "platform/MaxSdk.h"
#include "services/ADHost.h"
#include "services/AppsFlyerManager.h"
#include "services/FacebookManager.h"
#include "services/FirebaseManager.h"
#include "services/MAXSDKManager.h"
#include "services/SDKConst.h"

namespace {
// At 1000 ms per check, the fallback comes about ten seconds after the request.
constexpr int kMaxRewardChecks = 10;
constexpr int kRewardCheckMilliseconds = 1000;
}  // namespace

void SDKManager::RegisterReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Tessel::StaticReset::Register([] {
        OnOrganicInstallValueChange.Clear();
        setReferUserFlag = false;
        referUserHandler = nullptr;
        shareLinkHandler = nullptr;
        // Cleared along with the rest, so the first call after a reset registers the callback
        // again.
        registered = false;
    });
}

std::map<std::string, nlohmann::json> SDKManager::firebaseRemoteConfigDefaults() {
    return {{SDKConst::REMOTE_FREE_COIN_DURATION, 1800},
            {SDKConst::REMOTE_IS_OPEN_IOS_CHECK, true},
            {SDKConst::REMOTE_TIME_ADS_INPLAYING_GAME, 180},
            {SDKConst::REMOTE_COUNT_ADS_RESTART_GAEM, 2},
            {SDKConst::REMOTE_IS_OPEN_FIRST_BG_UNLOCK_BACK_HOME, false},
            {SDKConst::REMOTE_WIN_NEXT_BACK_HOME, false},
            {SDKConst::REMOTE_GAME_SKIN_DEFAULT_ID, 1}};
}

// The components are created before anything is started, because AppsFlyerSetCallBack does nothing
// while AppsFlyerManager is not initialised.
void SDKManager::InitSDK() {
    RegisterReset();
    if (!SDKManagerObj) {
        engine::GameObject* go = engine::Engine::Get().world().CreateGameObject("SDKManagerObj");
        go->DontDestroyOnLoad();
        SDKManagerObj = engine::MakeWeak(go);
        if (MAXSDKManager::IsInited()) {
            // Asked for before start-up: keep that one, it may hold a pending show.
            MAXSDKManager::Instance()->gameObject().DontDestroyOnLoad();
        } else {
            go->AddComponent<MAXSDKManager>();
        }
        if (!AppsFlyerManager::IsInited()) go->AddComponent<AppsFlyerManager>();
    }
    FirebaseManager::Init(firebaseRemoteConfigDefaults());
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->Init();
    FacebookManager::InitFaceBook();
    // Before the attribution SDK can answer: it starts only once mediation is ready.
    AppsFlyerSetCallBack(AppsFlyerConversionDataCallBack, AppsFlyerLinkCallBack);
    LDebug::Log("InitSDK...");
}

bool SDKManager::IsOrganicInstall() {
    // A missing value counts as 1, so an installation is organic until something stores 0.
    return engine::Engine::Get().settings().GetInt(OrganicInstallKey).value_or(1) == 1;
}

void SDKManager::SetAppsFlyerOrganicInstallStatus(bool isOrganic) {
    engine::Engine::Get().settings().SetInt(OrganicInstallKey, isOrganic ? 1 : 0);
    // Raised on every call with false, even if the flag was already 0, so listeners must accept
    // repeats. Going back to organic raises nothing.
    if (!isOrganic) OnOrganicInstallValueChange.Invoke(false);
}

void SDKManager::SetAppsFlyerNonOrganicInstall() {
    SetAppsFlyerOrganicInstallStatus(false);
    LDebug::Log(
        "SetAppsFlyerNonOrganicInstall value:" +
        std::to_string(engine::Engine::Get().settings().GetInt(OrganicInstallKey).value_or(1)));
}

void SDKManager::AppsFlyerSetCallBack(std::function<void(bool, const std::string&)> conversion,
                                      std::function<void(const std::string&)> inviteLink) {
    if (AppsFlyerManager::IsInited())
        AppsFlyerManager::Instance()->SetCallBack(std::move(conversion), std::move(inviteLink));
}

// With ret false and info "12345", the installation becomes non-organic if it was organic, and
// referUserHandler gets 12345. With ret true, neither happens.
void SDKManager::AppsFlyerConversionDataCallBack(bool ret, const std::string& info) {
    RegisterReset();
    LDebug::Log("AppsFlyerConversionDataCallBack ret:" + std::string(ret ? "True" : "False") +
                ",info:" + info + ",IsOrganicInstall:" + (IsOrganicInstall() ? "True" : "False"));
    if (IsOrganicInstall() && !ret) SetAppsFlyerOrganicInstallStatus(false);
    if (ret || info.empty() || setReferUserFlag) return;
    // Set before the id is checked, so a malformed id also uses up this run's referral. In the
    // check below, the length and digit tests come first so that std::stoll cannot throw;
    // "3000000000" passes those but exceeds the int range and is refused.
    setReferUserFlag = true;
    // The attribution SDK checked the id's form; a referral needs it as a number.
    if (info.size() > 10 || info.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(info) < 1 || std::stoll(info) > 2147483647) {
        LDebug::LogWarning("SDKManager", "referrer '" + info + "' is no user id; no referral");
        return;
    }
    if (referUserHandler) referUserHandler(static_cast<int>(std::stoll(info)));
}

void SDKManager::AppsFlyerGenerateInviteLink(const std::string& userName,
                                             const std::string& userID) {
    if (AppsFlyerManager::IsInited())
        AppsFlyerManager::Instance()->GenerateInviteLink(userName, userID);
}

void SDKManager::AppsFlyerLinkCallBack(const std::string& info) {
    if (shareLinkHandler) shareLinkHandler(info);
    LDebug::Log("AppsFlyerLinkCallBack AppsFlyShareLink:" + info);
}

// Registers its own reset, so the counter is cleared even if RegisterReset was never called.
void SDKManager::SetTryCount(int count) {
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Tessel::StaticReset::Register([] {
            moreRewardADTryCount = 0;
            resetRegistered = false;
        });
    }
    moreRewardADTryCount = count;
}

bool SDKManager::IsInterstitialReady() {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    // No manager counts as not ready, which is why callers may use Instance() without a null check
    // once this returns true.
    return manager && manager->IsInterstitialReady();
}

bool SDKManager::IsRewardedAdReady() {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    return manager && manager->IsRewardedAdReady();
}

void SDKManager::ShowInterstitialAds(const std::string& pos, ADCallBack callBack) {
    IADHost& host = ADHost::Get();
    // The trigger is reported for every request, then either a watch or a "no ad" event follows.
    host.ADInsertitialTriger(pos);
    if (IsInterstitialReady()) {
        host.WatchInsertitialAds(pos);
        MAXSDKManager::Instance()->ShowInterstitialAds(std::move(callBack));
        return;
    }
    host.ADInsertitialNo();
    if (callBack) callBack(false);
}

void SDKManager::ShowRewardAndRetry(const std::string& pos, ADCallBack callBack) {
    IADHost& host = ADHost::Get();
    host.RewardTriger(pos);
    if (IsRewardedAdReady()) {
        host.WatchRewardAds(pos);
        ShowRewardedAd(std::move(callBack));
        return;
    }
    host.RewardLoading();
    host.ShowADLoadingDialog();
    // The count must be back at zero before the first check, or the new wait would reach its limit
    // early.
    SetTryCount(0);
    StartCheck(pos, callBack, kRewardCheckMilliseconds);
}

void SDKManager::StartCheck(const std::string& pos, const ADCallBack& callBack, int waitTime) {
    Job::Make(CheckMoreRewardADStateAsync(pos, callBack, waitTime));
}

// `pos` and `callBack` are taken by value because the coroutine outlives its caller's arguments
// once it suspends.
engine::Routine SDKManager::CheckMoreRewardADStateAsync(std::string pos, ADCallBack callBack,
                                                        int waitTime) {
    co_await engine::Wait::RealSeconds(static_cast<float>(waitTime) / 1000.f);
    // Counted before the test, so the tenth check sees 10 and falls back. Readiness is tested
    // first, so a video that arrives by then is still shown.
    SetTryCount(moreRewardADTryCount + 1);
    IADHost& host = ADHost::Get();
    if (IsRewardedAdReady()) {
        host.RewardLoadingYes();
        host.WatchRewardAds(pos);
        // The loading dialog closes when the video reports its result, whereas the fallback branch
        // closes it before trying the interstitial.
        ShowRewardedAd([callBack](bool result) {
            ADHost::Get().CloseADLoadingDialog();
            if (callBack) callBack(result);
        });
    } else if (moreRewardADTryCount >= kMaxRewardChecks) {
        host.CloseADLoadingDialog();
        host.ADInsertitialTriger(ToString(InsertADType::Replace));
        if (IsInterstitialReady()) {
            host.RewardLoadingReplace();
            // Closing the interstitial completes the rewarded request with success.
            MAXSDKManager::Instance()->ShowInterstitialAds(callBack);
        } else {
            host.ADInsertitialNo();
            host.RewardLoadingNo();
            host.ShowFloatingWindow(host.GetTextByTag("video_not_ready"));
            if (callBack) callBack(false);
        }
    } else {
        // Each further check is a new job with the same arguments; the shared counter carries the
        // progress from one to the next.
        StartCheck(pos, callBack, waitTime);
    }
}

void SDKManager::ShowRewardedAd(ADCallBack callBack) {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    if (!manager) {
        if (callBack) callBack(false);
        return;
    }
    // The caller's callback runs before the completed or cancelled event is reported. Without a
    // manager, the caller gets false and neither event is sent.
    manager->ShowRewardedAd([callBack = std::move(callBack)](bool result) {
        if (callBack) callBack(result);
        if (result) {
            ADHost::Get().RewardCompleted();
        } else {
            ADHost::Get().RewardCancel();
        }
    });
}

void SDKManager::ShowBanner() {
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->ShowBanner();
    LDebug::Log("ShowBanner...");
}

void SDKManager::HideBanner() {
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->HideBanner();
}

void SDKManager::ShowMRec() {
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) {
        // The position is set on every call, before the ad is shown.
        manager->UpdateMRecPosition(platform::AdViewPosition::BottomCenter);
        manager->ShowMRec();
    }
}

void SDKManager::HideMRec() {
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->HideMRec();
    LDebug::Log("HideMRec...");
}
