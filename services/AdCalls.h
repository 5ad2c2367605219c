#pragma once
#include <functional>

// The screens' one way to request adverts by placement: the ad module, unless a test
// or tool installs its own handling.
class AdCalls {
public:
    using Rewarded =
        std::function<void(const char* placement, std::function<void(bool)> onCompleted)>;
    using Interstitial = std::function<void(const char* placement)>;

    static void ShowRewarded(const char* placement, std::function<void(bool)> onCompleted);
    static void ShowInterstitial(const char* placement);

    // Replaces the routing (null puts back the default).
    static void Install(Rewarded rewarded, Interstitial interstitial);
};
