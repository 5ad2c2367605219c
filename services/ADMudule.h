#pragma once
#include <functional>
#include <string>

#include "services/ADTypes.h"

// The game's ad rules in front of the installed ad service: banners, MRECs and
// interstitials only from level GameConst::ShowAutoADLv on, rewarded videos always,
// and every completed full-screen request counted in GameStatic's statistic.
class ADMudule {
public:
    // Since start-up, in memory only.
    static inline int interstitial_count = 0;  // interstitials handed on for display
    static inline int rewarded_count = 0;      // rewarded requests made

    // What the rules read from the game around them, which lives above the ads: the
    // level to play and GameStatic's count of showings. The game puts both in at
    // start-up; without a level no automatic ad shows, without a counter none is counted.
    static void SetCurrentLevel(std::function<int()> currentLevel);
    static void SetWatchADPlus(std::function<void()> watchADPlus);

    static bool CanShowAutoAD();

    static void ShowBanner();
    static void HideBanner();
    static bool IsBannerShowing();
    static bool IsInterstitialReady();
    static bool IsRewardedAdReady();
    static void ShowMRec();
    static void HideMRec();
    // The flying-chest dialog swaps the banner for the MREC while it is open.
    static void ShowMRecAndHideBanner();
    static void ShowBannerAndHideMRec();

    // Shows an interstitial when one is ready and the level allows it; otherwise
    // completes at once with true.
    static void ShowInterstitialAds(const std::string& pos, ADCallBack onCompleted = nullptr);
    static void ShowInterstitialAds(InsertPos pos, ADCallBack onCompleted = nullptr);
    static void ShowRewardedAd(const std::string& pos, ADCallBack onCompleted);
    static void ShowRewardedAd(RewardPos pos, ADCallBack onCompleted);

private:
    static ADCallBack Counted(ADCallBack onCompleted);
    static void RegisterReset();
    static void RegisterSourcesReset();

    static inline std::function<int()> _currentLevel;
    static inline std::function<void()> _watchADPlus;
};
