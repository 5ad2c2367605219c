#include "services/AdCalls.h"

#include "framework/StaticReset.h"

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
    } else if (onCompleted) {
        onCompleted(false);  // no ad module: a video never pays out
    }
}

void AdCalls::ShowInterstitial(const char* placement) {
    if (Route().interstitial) Route().interstitial(placement);
}

void AdCalls::Install(Rewarded rewarded, Interstitial interstitial) {
    Route().rewarded = std::move(rewarded);
    Route().interstitial = std::move(interstitial);
    Tessel::StaticReset::Register([] { Route() = {}; });
}
