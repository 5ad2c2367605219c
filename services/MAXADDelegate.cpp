/*
 * Forwards the ad interface to SDKManager, handing the completion callbacks on by move. The two
 * visibility queries are answered differently: the banner's comes from the flag in MAXSDKManager,
 * the MRec's from a flag kept here.
 */
#include "services/MAXADDelegate.h"

#include "services/MAXSDKManager.h"
#include "services/SDKManager.h"

void MAXADDelegate::ShowBanner() {
    SDKManager::ShowBanner();
}
void MAXADDelegate::HideBanner() {
    SDKManager::HideBanner();
}

bool MAXADDelegate::IsBannerShowing() {
    MAXSDKManager* manager = MAXSDKManager::Instance();
    // Without a manager instance the banner counts as not showing.
    return manager && manager->IsBannerOpen;
}

void MAXADDelegate::ShowInterstitialAds(const std::string& pos, ADCallBack callBack) {
    SDKManager::ShowInterstitialAds(pos, std::move(callBack));
}

void MAXADDelegate::ShowRewardedAd(const std::string& pos, ADCallBack callBack) {
    SDKManager::ShowRewardAndRetry(pos, std::move(callBack));
}

bool MAXADDelegate::IsInterstitialReady() {
    return SDKManager::IsInterstitialReady();
}
bool MAXADDelegate::IsRewardedAdReady() {
    return SDKManager::IsRewardedAdReady();
}

void MAXADDelegate::ShowMRec() {
    SDKManager::ShowMRec();
    // Records the last request, not what the SDK has on screen.
    _isMRecShowing = true;
}

void MAXADDelegate::HideMRec() {
    SDKManager::HideMRec();
    _isMRecShowing = false;
}
