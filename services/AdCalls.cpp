/*
 * Passes advert requests either to installed handlers or to ADMudule. Both handlers live in one
 * shared Routing, and each is checked at the time of the call, so installing just one leaves the
 * other kind on the default path.
 */
#include "services/AdCalls.h"

#include "framework/StaticReset.h"
#include "services/ADMudule.h"

namespace {
struct Routing {
    AdCalls::Rewarded rewarded;
    AdCalls::Interstitial interstitial;
};
Routing& Route() {
    static Routing r;
    return r;
}
}  // namespace

void AdCalls::ShowRewarded(const char* placement, std::function<void(bool)> onCompleted) {
    if (Route().rewarded) {
        Route().rewarded(placement, std::move(onCompleted));
    } else {
        ADMudule::ShowRewardedAd(placement, std::move(onCompleted));
    }
}

void AdCalls::ShowInterstitial(const char* placement) {
    if (Route().interstitial) {
        Route().interstitial(placement);
    } else {
        ADMudule::ShowInterstitialAds(placement);
    }
}

void AdCalls::Install(Rewarded rewarded, Interstitial interstitial) {
    Route().rewarded = std::move(rewarded);
    Route().interstitial = std::move(interstitial);
    // Registers a reset that empties both handlers, so a replacement does not outlast a static
    // reset.
    Tessel::StaticReset::Register([] { Route() = {}; });
}
