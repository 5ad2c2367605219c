#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/ComponentSingleton.h"
#include "services/ADTypes.h"

namespace platform {
class MaxSdk;
enum class AdViewPosition : std::int32_t;
}  // namespace platform

// The one place that talks to the mediation SDK: starts it, owns the four ad units,
// keeps the full-screen units loaded with a back-off after failures and turns the
// SDK's display callbacks into one boolean completion per show.
class MAXSDKManager : public Tessel::ComponentSingleton<MAXSDKManager> {
public:
    bool IsBannerOpen = false;           // the banner should be visible
    bool InitSuccessFlag = false;        // the SDK is up and the units exist
    int interstitialAdRetryAttempt = 0;  // consecutive load failures
    int rewardedAdRetryAttempt = 0;
    // The completion of the last show of each kind; taken when the show ends, so
    // each request completes once.
    ADCallBack interstitialAdCallBack;
    ADCallBack rewardedAdCallBack;

    // Once; a second call while the SDK is starting or up does nothing.
    void Init();
    void LoadInterstitial();
    void LoadRewardedAd();
    bool IsInterstitialReady() const;
    bool IsRewardedAdReady() const;
    void ShowInterstitialAds(ADCallBack callBack);
    void ShowRewardedAd(ADCallBack callBack);
    void ShowBanner();
    void HideBanner();
    void ShowMRec();
    void HideMRec();
    void UpdateMRecPosition(platform::AdViewPosition position);
    void UpdateMRecPosition(float x, float y);
    engine::Rect GetMRecLayout() const;
    float GetScreenDensity() const;

    // Seconds before the next load after `attempt` consecutive failures: 2, 4, 8, 16, then 30.
    static float RetryDelay(int attempt);

    void OnDestroy() override;

private:
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void ScheduleLoad(void (MAXSDKManager::*load)(), float seconds);
    static void Complete(ADCallBack& slot, bool result);
    platform::MaxSdk* Sdk() const;

    template <class E, class F>
    void Subscribe(E& event, F handler) {
        const engine::EventId id = event.Add(std::move(handler));
        _unsubscribe.push_back([&event, id] { event.Remove(id); });
    }

    mutable engine::Weak<platform::MaxSdk> _sdk;      // found on first use
    std::vector<std::function<void()>> _unsubscribe;  // run only while the SDK lives
    bool _initStarted = false;
};
