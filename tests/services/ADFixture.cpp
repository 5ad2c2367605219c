/*
 * Puts the ad flow under a test's control. The constructor installs a recording host plus hooks
 * for the level and the showing count, StartSdk applies load settings and waits for start-up, and
 * RunUntil moves the fake clock on one frame at a time, so loads and waits progress only while a
 * test steps the world.
 */
#include "ADFixture.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "framework/JobManager.h"
#include "platform/MaxSdk.h"
#include "services/ADMudule.h"
#include "services/MAXSDKManager.h"
#include "services/SDKManager.h"

ADFixture::ADFixture() {
    world.world().CreateGameObject("Jobs")->AddComponent<JobManager>();
    ADHost::Install(std::make_unique<RecordingADHost>(calls));
    // The level and the showing count that the game puts in from above.
    ADMudule::SetCurrentLevel([this] { return _level; });
    ADMudule::SetWatchADPlus([this] { ++_watched; });
}

platform::MaxSdkSettings ADFixture::Fixed(float fill, float latency) {
    platform::MaxSdkSettings s;
    s.initSeconds = 0.5f;
    for (auto* unit : {&s.interstitial, &s.rewarded, &s.banner, &s.mrec})
        *unit = {fill, latency, latency};
    s.interstitialSeconds = s.rewardedSeconds = 5.f;
    s.interstitialClosableAfter = s.rewardedClosableAfter = 1.f;
    return s;
}

void ADFixture::StartSdk(const platform::MaxSdkSettings& settings) {
    Sdk().SetSettings(settings);
    SDKManager::InitSDK();
    ASSERT_TRUE(RunUntil([] { return MAXSDKManager::Instance()->InitSuccessFlag; }, 5));
}

void ADFixture::SetLevel(int level) {
    // The installed hook reads this field when called, so a new level needs no second
    // installation.
    _level = level;
}

bool ADFixture::RunUntil(const std::function<bool()>& done, double seconds) {
    constexpr double dt = 1.0 / 60.0;
    for (double t = 0; t < seconds; t += dt) {
        if (done()) return true;
        world.Step(dt);
    }
    // The last step may have met the condition, so it gets one more check.
    return done();
}

platform::MaxSdk& ADFixture::Sdk() {
    return platform::MaxSdk::Instance();
}

void ADFixture::CloseShownAd() {
    // The close attempt is itself the condition, retried each frame until it succeeds.
    ASSERT_TRUE(RunUntil([this] { return Sdk().CloseShownAd(); }, 10))
        << "no closable ad was shown";
    world.Step();
}

int ADFixture::SumWatchAD() {
    return _watched;
}

std::size_t ADFixture::Count(const std::string& call) const {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}
