#pragma once
#include <string>

namespace platform {

// How one ad format of the simulated network fills: each load takes a latency
// drawn between the two bounds, then fills with the given chance.
struct MaxAdUnitSettings {
    float fillRate = 0.85f;  // 0..1
    float minLatency = 1.f;  // seconds
    float maxLatency = 5.f;  // seconds
};

// Behaviour of the stand-in mediation SDK. The defaults make full-screen ads ready
// most of the time a few seconds after each load, but not always.
struct MaxSdkSettings {
    float initSeconds = 1.f;  // from InitializeSdk to the initialized callback
    MaxAdUnitSettings interstitial{0.85f, 1.5f, 6.f};
    MaxAdUnitSettings rewarded{0.8f, 2.f, 8.f};
    MaxAdUnitSettings banner{0.9f, 0.5f, 2.f};
    MaxAdUnitSettings mrec{0.9f, 0.5f, 2.f};
    // A banner or MREC that failed to fill tries again after this long, as the real
    // network's refresh does; full-screen units are reloaded by the game.
    float viewRetrySeconds = 15.f;
    float interstitialSeconds = 5.f;        // length of the countdown
    float interstitialClosableAfter = 3.f;  // the close button appears then
    float rewardedSeconds = 15.f;
    float rewardedClosableAfter = 5.f;  // closing earlier than the end forfeits the reward event
    float displayFailRate = 0.f;        // chance that showing a ready ad fails
    // Closes a shown ad as soon as its countdown ends, for runs without a player.
    bool autoClose = false;

    // Reads the asset at `path` (JSON); missing fields keep their defaults and a bad
    // field logs one line naming the file and the field. No asset: the defaults.
    static MaxSdkSettings Load(const std::string& path = "MaxSdkSettings");
};

}  // namespace platform
