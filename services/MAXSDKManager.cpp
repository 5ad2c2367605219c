/*
 * Drives the mediation SDK by events. Init subscribes to the start event and starts the SDK; the
 * event then sets up the ad units and finally raises InitSuccessFlag, which the show and hide
 * calls test before they touch a unit. Full-screen units run in a loop of load, show and reload,
 * with a growing delay after failed loads. A show parks its callback in a slot, and the hidden or
 * display-failed event empties it. Each subscription leaves an undo function behind for OnDestroy.
 */
#include "services/MAXSDKManager.h"

#include "engine/Coroutine.h"
#include "framework/JobUtils.h"
#include "framework/LDebug.h"
#include "framework/StringFormat.h"
#include "platform/Device.h"
#include "platform/MaxSdk.h"
#include "services/AppsFlyerManager.h"
#include "services/SDKConst.h"

namespace {
constexpr const char* kMAXSDKTitle = "MAXSDKManager";

// Takes the load as a member pointer so that both full-screen units share one delayed retry.
engine::Routine LoadAfter(MAXSDKManager* self, void (MAXSDKManager::*load)(), float seconds) {
    // Real seconds: a paused game does not hold back the network.
    co_await engine::Wait::RealSeconds(seconds);
    (self->*load)();
}
}  // namespace

// Looks the SDK up again when the weak handle has gone dead, except while quitting: then it gives
// null instead of asking for an instance during shutdown. Callers therefore have to expect null.
platform::MaxSdk* MAXSDKManager::Sdk() const {
    if (platform::MaxSdk* live = _sdk.Get()) return live;
    if (IsQuiting) return nullptr;
    _sdk = engine::MakeWeak(&platform::MaxSdk::Instance());
    return _sdk.Get();
}

// Doubles by shifting: attempt 1 gives 1 << 1 = 2 s, attempt 4 gives 16 s. From 5 on the delay
// stays at 30 s, which also keeps the shift small however long the failures last. Values below 1
// give 1 s.
float MAXSDKManager::RetryDelay(int attempt) {
    if (attempt < 1) return 1.f;
    if (attempt >= 5) return 30.f;
    return static_cast<float>(1 << attempt);
}

// Empties the slot before calling, so a callback that starts the next show can store its own
// completion there without having it wiped on return. An empty slot is fine: a second event for
// the same show then does nothing.
void MAXSDKManager::Complete(ADCallBack& slot, bool result) {
    ADCallBack callBack = std::move(slot);
    // A moved-from callback is not guaranteed to be empty, so it is cleared explicitly.
    slot = nullptr;
    if (callBack) callBack(result);
}

void MAXSDKManager::Init() {
    if (InitSuccessFlag || _initStarted) return;
    platform::MaxSdk* sdk = Sdk();
    if (!sdk) return;
    // Set only once an SDK was found; a call that got none can be repeated later.
    _initStarted = true;
    // Subscribed before InitializeSdk so that the event cannot fire without a listener.
    Subscribe(sdk->OnSdkInitializedEvent,
              [this](const platform::MaxSdkConfiguration&) { OnSdkInitialized(); });
    sdk->SetSdkKey(SDKConst::MAX_SDK_KEY);
    sdk->SetUserId(platform::Device::UniqueIdentifier());
    sdk->SetVerboseLogging(true);
    sdk->InitializeSdk();
}

// The flag goes up after all four units are set up, so a show that passes the flag test finds its
// handlers subscribed.
void MAXSDKManager::OnSdkInitialized() {
    LDebug::Log(kMAXSDKTitle, "Applovin Max Inititial success.");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeMRecAds();
    InitSuccessFlag = true;
    // The attribution SDK starts here, only once mediation is up.
    if (AppsFlyerManager::IsInited()) AppsFlyerManager::Instance()->Init();
}

// Subscribes first and requests the first ad last, so the outcome of that load already reaches the
// handlers. From then on a failed load schedules another, and a finished or failed display
// requests the next ad.
void MAXSDKManager::InitializeInterstitialAds() {
    auto& ev = Sdk()->Interstitial;
    Subscribe(ev.OnAdLoadedEvent, [this](const std::string&, const platform::MaxAdInfo&) {
        // A success ends the run of failures; the next failure starts again at 2 s.
        interstitialAdRetryAttempt = 0;
    });
    Subscribe(ev.OnAdLoadFailedEvent,
              [this](const std::string& unit, const platform::MaxErrorInfo& error) {
                  // Counted before the delay is worked out: the first failure asks for attempt 1,
                  // the third for attempt 3 and so 8 s.
                  ++interstitialAdRetryAttempt;
                  const float delay = RetryDelay(interstitialAdRetryAttempt);
                  LDebug::Log(kMAXSDKTitle,
                              StringFormat("Interstitial {0} failed to load ({1}), retry in {2} s",
                                           unit, platform::MaxErrorCodeName(error.Code), delay));
                  ScheduleLoad(&MAXSDKManager::LoadInterstitial, delay);
              });
    Subscribe(ev.OnAdDisplayFailedEvent,
              [this](const std::string& unit, const platform::MaxErrorInfo& error,
                     const platform::MaxAdInfo&) {
                  LDebug::LogWarning(kMAXSDKTitle, "Interstitial " + unit + " failed to display: " +
                                                       platform::MaxErrorCodeName(error.Code));
                  // Nothing was shown: the request ends here rather than waiting for ever.
                  Complete(interstitialAdCallBack, false);
                  LoadInterstitial();
              });
    Subscribe(ev.OnAdHiddenEvent, [this](const std::string&, const platform::MaxAdInfo&) {
        // The requester is answered before the next load is requested.
        Complete(interstitialAdCallBack, true);
        LoadInterstitial();
    });
    LoadInterstitial();
}

// Same cycle as the interstitial, with its own failure counter and callback slot, so trouble with
// one unit does not lengthen the other's delay.
void MAXSDKManager::InitializeRewardedAds() {
    auto& ev = Sdk()->Rewarded;
    Subscribe(ev.OnAdLoadedEvent, [this](const std::string&, const platform::MaxAdInfo&) {
        rewardedAdRetryAttempt = 0;
    });
    Subscribe(ev.OnAdLoadFailedEvent,
              [this](const std::string& unit, const platform::MaxErrorInfo& error) {
                  ++rewardedAdRetryAttempt;
                  const float delay = RetryDelay(rewardedAdRetryAttempt);
                  LDebug::Log(kMAXSDKTitle,
                              StringFormat("Rewarded {0} failed to load ({1}), retry in {2} s",
                                           unit, platform::MaxErrorCodeName(error.Code), delay));
                  ScheduleLoad(&MAXSDKManager::LoadRewardedAd, delay);
              });
    Subscribe(ev.OnAdDisplayFailedEvent,
              [this](const std::string& unit, const platform::MaxErrorInfo& error,
                     const platform::MaxAdInfo&) {
                  LDebug::LogWarning(kMAXSDKTitle, "Rewarded " + unit + " failed to display: " +
                                                       platform::MaxErrorCodeName(error.Code));
                  // A display that failed reports false, and a replacement is requested at once,
                  // without the back-off used for failed loads.
                  Complete(rewardedAdCallBack, false);
                  LoadRewardedAd();
              });
    Subscribe(ev.OnAdDisplayedEvent, [](const std::string&, const platform::MaxAdInfo&) {});
    Subscribe(ev.OnAdClickedEvent, [](const std::string&, const platform::MaxAdInfo&) {});
    // Closing counts as success whether or not the reward event came: that event only logs.
    Subscribe(ev.OnAdHiddenEvent, [this](const std::string&, const platform::MaxAdInfo&) {
        Complete(rewardedAdCallBack, true);
        LoadRewardedAd();
    });
    Subscribe(
        ev.OnAdReceivedRewardEvent,
        [](const std::string& unit, const platform::MaxReward& reward, const platform::MaxAdInfo&) {
            LDebug::Log(kMAXSDKTitle, StringFormat("OnRewardedAdReceivedRewardEvent {0} {1} x{2}",
                                                   unit, reward.Label, reward.Amount));
        });
    LoadRewardedAd();
}

// Unlike the full-screen units, a failed banner load is only logged here and no retry is
// scheduled. The handlers are in place before the banner is created.
void MAXSDKManager::InitializeBannerAds() {
    platform::MaxSdk* sdk = Sdk();
    auto& ev = sdk->Banner;
    Subscribe(ev.OnAdExpandedEvent, [](const std::string& unit, const platform::MaxAdInfo&) {
        LDebug::Log(kMAXSDKTitle, "Banner expanded" + unit);
    });
    Subscribe(ev.OnAdCollapsedEvent, [](const std::string& unit, const platform::MaxAdInfo&) {
        LDebug::Log(kMAXSDKTitle, "Banner collapsed " + unit);
    });
    Subscribe(ev.OnAdLoadedEvent, [this](const std::string& unit, const platform::MaxAdInfo&) {
        LDebug::Log(kMAXSDKTitle, "Banner loaded " + unit);
        LDebug::Log(kMAXSDKTitle, StringFormat("OnBannerLoaded IsBannerOpen:{0}", IsBannerOpen));
        // A banner that finished loading while it was not wanted must stay hidden.
        JobUtils::DelayNextFrame([self = engine::MakeWeak(this)] {
            // Reads the flag when the job runs, not when the ad loaded, so a show or hide made in
            // between counts. The weak handle covers a manager destroyed before the next frame.
            if (MAXSDKManager* m = self.Get()) m->IsBannerOpen ? m->ShowBanner() : m->HideBanner();
        });
    });
    Subscribe(ev.OnAdLoadFailedEvent, [](const std::string& unit, const platform::MaxErrorInfo&) {
        LDebug::Log(kMAXSDKTitle, "Banner loaded failed " + unit);
    });
    sdk->CreateBanner(SDKConst::MAX_BANNER_AD_UNIT_ID, platform::BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor(SDKConst::MAX_BANNER_AD_UNIT_ID, engine::Color{1, 1, 1, 0});
}

// The events of this unit are only logged: it has no callback slot and no retry counter.
void MAXSDKManager::InitializeMRecAds() {
    platform::MaxSdk* sdk = Sdk();
    sdk->CreateMRec(SDKConst::MAX_MREC_AD_UNIT_ID, platform::AdViewPosition::Centered);
    Subscribe(sdk->MRec.OnAdLoadedEvent, [](const std::string& unit, const platform::MaxAdInfo&) {
        LDebug::Log("OnMRecAdLoadedEvent", unit);
    });
    Subscribe(sdk->MRec.OnAdLoadFailedEvent,
              [](const std::string& unit, const platform::MaxErrorInfo& error) {
                  LDebug::Log("OnMRecAdLoadFailedEvent",
                              unit + " code：" + platform::MaxErrorCodeName(error.Code));
              });
}

void MAXSDKManager::ScheduleLoad(void (MAXSDKManager::*load)(), float seconds) {
    StartCoroutine(LoadAfter(this, load, seconds));
}

void MAXSDKManager::LoadInterstitial() {
    // A delayed retry can come due while the game is quitting; with no SDK left it simply ends
    // there.
    if (platform::MaxSdk* sdk = Sdk()) sdk->LoadInterstitial(SDKConst::MAX_INTERSTITIAL_AD_UNIT_ID);
}

void MAXSDKManager::LoadRewardedAd() {
    if (platform::MaxSdk* sdk = Sdk()) sdk->LoadRewardedAd(SDKConst::MAX_REWARDED_AD_UNIT_ID);
}

bool MAXSDKManager::IsInterstitialReady() const {
    platform::MaxSdk* sdk = Sdk();
    return sdk && sdk->IsInterstitialReady(SDKConst::MAX_INTERSTITIAL_AD_UNIT_ID);
}

bool MAXSDKManager::IsRewardedAdReady() const {
    platform::MaxSdk* sdk = Sdk();
    return sdk && sdk->IsRewardedAdReady(SDKConst::MAX_REWARDED_AD_UNIT_ID);
}

void MAXSDKManager::ShowInterstitialAds(ADCallBack callBack) {
    // Stored before the checks so that the early refusal and the later SDK events answer through
    // the same slot.
    interstitialAdCallBack = std::move(callBack);
    platform::MaxSdk* sdk = Sdk();
    if (!sdk || !InitSuccessFlag) {
        // Nobody would ever answer: the display callbacks are not wired yet.
        LDebug::LogWarning(kMAXSDKTitle, "ShowInterstitialAds before the SDK is up");
        return Complete(interstitialAdCallBack, false);
    }
    // From here the answer comes from the events: true when the ad is hidden, false when it could
    // not be displayed.
    sdk->ShowInterstitial(SDKConst::MAX_INTERSTITIAL_AD_UNIT_ID);
}

void MAXSDKManager::ShowRewardedAd(ADCallBack callBack) {
    rewardedAdCallBack = std::move(callBack);
    platform::MaxSdk* sdk = Sdk();
    if (!sdk || !InitSuccessFlag) {
        LDebug::LogWarning(kMAXSDKTitle, "ShowRewardedAd before the SDK is up");
        // Answers false at once, inside this call, so the caller must be ready for its callback
        // before the method returns.
        return Complete(rewardedAdCallBack, false);
    }
    sdk->ShowRewardedAd(SDKConst::MAX_REWARDED_AD_UNIT_ID);
}

// Before the units exist only the wanted state is kept; the banner's load applies it.
void MAXSDKManager::ShowBanner() {
    IsBannerOpen = true;
    LDebug::Log(kMAXSDKTitle, "ShowBanner");
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->ShowBanner(SDKConst::MAX_BANNER_AD_UNIT_ID);
}

void MAXSDKManager::HideBanner() {
    IsBannerOpen = false;
    LDebug::Log(kMAXSDKTitle, "HideBanner");
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->HideBanner(SDKConst::MAX_BANNER_AD_UNIT_ID);
}

// No wanted state is kept for this unit, unlike the banner: a call before InitSuccessFlag is set
// has no later effect.
void MAXSDKManager::ShowMRec() {
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->ShowMRec(SDKConst::MAX_MREC_AD_UNIT_ID);
}

void MAXSDKManager::HideMRec() {
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->HideMRec(SDKConst::MAX_MREC_AD_UNIT_ID);
}

// Both position overloads wait for InitSuccessFlag too, since the unit is created during setup; an
// earlier position is not remembered.
void MAXSDKManager::UpdateMRecPosition(platform::AdViewPosition position) {
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->UpdateMRecPosition(SDKConst::MAX_MREC_AD_UNIT_ID, position);
}

void MAXSDKManager::UpdateMRecPosition(float x, float y) {
    if (platform::MaxSdk* sdk = Sdk(); sdk && InitSuccessFlag)
        sdk->UpdateMRecPosition(SDKConst::MAX_MREC_AD_UNIT_ID, x, y);
}

engine::Rect MAXSDKManager::GetMRecLayout() const {
    platform::MaxSdk* sdk = Sdk();
    // Without an SDK the caller gets a default rectangle, not an error.
    return sdk ? sdk->GetMRecLayout(SDKConst::MAX_MREC_AD_UNIT_ID) : engine::Rect{};
}

float MAXSDKManager::GetScreenDensity() const {
    platform::MaxSdk* sdk = Sdk();
    // A density of 1 leaves sizes unchanged when a caller multiplies or divides by it.
    return sdk ? sdk->GetScreenDensity() : 1.f;
}

void MAXSDKManager::OnDestroy() {
    // Tests the weak handle directly instead of going through Sdk(), which could look up an
    // instance during teardown. The undo functions hold references to events inside the SDK, so
    // they may run only while it lives. They have to run then, because the handlers capture this
    // manager by raw pointer.
    if (_sdk.Get()) {
        for (auto& unsubscribe : _unsubscribe) unsubscribe();
    }
    // Cleared in both cases; if the SDK is already gone, the undo functions are dropped without
    // being called.
    _unsubscribe.clear();
}
