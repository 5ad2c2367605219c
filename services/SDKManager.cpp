#include "services/SDKManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/Job.h"
#include "framework/LDebug.h"
#include "framework/StaticReset.h"
#include "platform/MaxSdk.h"
#include "services/ADHost.h"
#include "services/MAXSDKManager.h"

namespace {
constexpr int kMaxRewardChecks = 10;
constexpr int kRewardCheckMilliseconds = 1000;
}  // namespace

void SDKManager::InitSDK() {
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
    }
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->Init();
    LDebug::Log("InitSDK...");
}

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
    return manager && manager->IsInterstitialReady();
}

bool SDKManager::IsRewardedAdReady() {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    return manager && manager->IsRewardedAdReady();
}

void SDKManager::ShowInterstitialAds(const std::string& pos, ADCallBack callBack) {
    IADHost& host = ADHost::Get();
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
    SetTryCount(0);
    StartCheck(pos, callBack, kRewardCheckMilliseconds);
}

void SDKManager::StartCheck(const std::string& pos, const ADCallBack& callBack, int waitTime) {
    Job::Make(CheckMoreRewardADStateAsync(pos, callBack, waitTime));
}

engine::Routine SDKManager::CheckMoreRewardADStateAsync(std::string pos, ADCallBack callBack,
                                                        int waitTime) {
    co_await engine::Wait::RealSeconds(static_cast<float>(waitTime) / 1000.f);
    SetTryCount(moreRewardADTryCount + 1);
    IADHost& host = ADHost::Get();
    if (IsRewardedAdReady()) {
        host.RewardLoadingYes();
        host.WatchRewardAds(pos);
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
        StartCheck(pos, callBack, waitTime);
    }
}

void SDKManager::ShowRewardedAd(ADCallBack callBack) {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    if (!manager) {
        if (callBack) callBack(false);
        return;
    }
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
        manager->UpdateMRecPosition(platform::AdViewPosition::BottomCenter);
        manager->ShowMRec();
    }
}

void SDKManager::HideMRec() {
    if (MAXSDKManager* manager = MAXSDKManager::Instance()) manager->HideMRec();
    LDebug::Log("HideMRec...");
}
