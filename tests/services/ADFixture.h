#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingADHost.h"
#include "TestWorld.h"
#include "platform/MaxSdkSettings.h"

namespace platform {
class MaxSdk;
}

// A game with the mediation SDK started through SDKManager on the fake clock, with
// the ad flow's outside calls recorded in `calls`.
class ADFixture : public ::testing::Test {
protected:
    ADFixture();

    // Settings where every load takes `latency` seconds and fills with `fill`; shown
    // ads run 5 s and may be closed after 1 s.
    static platform::MaxSdkSettings Fixed(float fill, float latency = 0.5f);
    // Starts the SDK with these settings and runs until it is up.
    void StartSdk(const platform::MaxSdkSettings& settings);
    void SetLevel(int level);  // the level the ad rules read (1 until set)
    // Steps frames until `done` holds or `seconds` have passed; false on time-out.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30);
    platform::MaxSdk& Sdk();
    // Presses the shown ad's close button once it may be closed.
    void CloseShownAd();
    // Finished full-screen showings counted so far.
    int SumWatchAD();
    std::size_t Count(const std::string& call) const;

    TestWorld world;
    std::vector<std::string> calls;

private:
    int _level = 1;
    int _watched = 0;
};
