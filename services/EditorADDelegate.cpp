/*
 * Answers ad requests by opening the matching test panel and handing it the completion. When there
 * is no panel instance, the request is dropped and its callback is not called.
 */
#include "services/EditorADDelegate.h"

#include "framework/LDebug.h"
#include "services/EditorADManager.h"

void EditorADDelegate::ShowInterstitialAds(const std::string&, ADCallBack callBack) {
    EditorADManager* panel = EditorADManager::Instance();
    if (!panel) return;  // quitting
    // The panel's interstitial completion carries no result, so this wrapper reports true whenever
    // it is closed.
    panel->ShowInterstitial([callBack = std::move(callBack)] {
        if (callBack) callBack(true);
    });
}

void EditorADDelegate::ShowRewardedAd(const std::string&, ADCallBack callBack) {
    EditorADManager* panel = EditorADManager::Instance();
    if (!panel) return;
    panel->ShowRewarded(std::move(callBack));
}

void EditorADDelegate::ShowMRec() {
    _isMRecShow = true;
    LDebug::Log("Show MRec");
}

void EditorADDelegate::HideMRec() {
    _isMRecShow = false;
    LDebug::Log("Hide MRec");
}
