/*
 * Applies the level rule to automatic ads, then hands requests on to IADDelegate. Full-screen
 * requests have their callback wrapped so that the game's counter runs when the ad ends. The
 * counters and the game's two functions are static, and each pair registers its own reset on first
 * use.
 */
#include "services/ADMudule.h"

#include "framework/GameConst.h"
#include "framework/StaticReset.h"
#include "services/IADDelegate.h"

void ADMudule::RegisterReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Tessel::StaticReset::Register([] {
        interstitial_count = 0;
        rewarded_count = 0;
        // Lets the next use after a reset register again.
        registered = false;
    });
}

void ADMudule::RegisterSourcesReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Tessel::StaticReset::Register([] {
        _currentLevel = nullptr;
        _watchADPlus = nullptr;
        registered = false;
    });
}

void ADMudule::SetCurrentLevel(std::function<int()> currentLevel) {
    RegisterSourcesReset();
    _currentLevel = std::move(currentLevel);
}

void ADMudule::SetWatchADPlus(std::function<void()> watchADPlus) {
    RegisterSourcesReset();
    _watchADPlus = std::move(watchADPlus);
}

bool ADMudule::CanShowAutoAD() {
    // The empty check comes first because calling an empty std::function throws.
    return _currentLevel && _currentLevel() >= GameConst::ShowAutoADLv;
}

void ADMudule::ShowBanner() {
    if (CanShowAutoAD()) IADDelegate::ShowBanner();
}

void ADMudule::HideBanner() {
    IADDelegate::HideBanner();
}
bool ADMudule::IsBannerShowing() {
    return IADDelegate::IsBannerShowing();
}
bool ADMudule::IsInterstitialReady() {
    return IADDelegate::IsInterstitialReady();
}
bool ADMudule::IsRewardedAdReady() {
    return IADDelegate::IsRewardedAdReady();
}

void ADMudule::ShowMRec() {
    if (CanShowAutoAD()) IADDelegate::ShowMRec();
}

void ADMudule::HideMRec() {
    IADDelegate::HideMRec();
}

// Below the ad level no MREC appears, yet the banner is still hidden.
void ADMudule::ShowMRecAndHideBanner() {
    ShowMRec();
    HideBanner();
}

void ADMudule::ShowBannerAndHideMRec() {
    ShowBanner();
    HideMRec();
}

// The statistic counts every ending, successful or not, before the caller hears of it.
ADCallBack ADMudule::Counted(ADCallBack onCompleted) {
    return [onCompleted = std::move(onCompleted)](bool result) {
        // Looked up when the ad ends, so a counter installed or reset in the meantime is
        // respected.
        if (_watchADPlus) _watchADPlus();
        if (onCompleted) onCompleted(result);
    };
}

void ADMudule::ShowInterstitialAds(const std::string& pos, ADCallBack onCompleted) {
    if (IADDelegate::IsInterstitialReady() && CanShowAutoAD()) {
        RegisterReset();
        ++interstitial_count;
        IADDelegate::ShowInterstitialAds(pos, Counted(std::move(onCompleted)));
        return;
    }
    // Nothing was shown, so nothing is counted, but the caller still gets its callback and can go
    // on.
    if (onCompleted) onCompleted(true);
}

void ADMudule::ShowInterstitialAds(InsertPos pos, ADCallBack onCompleted) {
    ShowInterstitialAds(ToString(pos), std::move(onCompleted));
}

// Neither level nor readiness is checked here, so rewarded_count includes requests that may end
// without a video.
void ADMudule::ShowRewardedAd(const std::string& pos, ADCallBack onCompleted) {
    RegisterReset();
    ++rewarded_count;
    IADDelegate::ShowRewardedAd(pos, Counted(std::move(onCompleted)));
}

void ADMudule::ShowRewardedAd(RewardPos pos, ADCallBack onCompleted) {
    ShowRewardedAd(ToString(pos), std::move(onCompleted));
}
