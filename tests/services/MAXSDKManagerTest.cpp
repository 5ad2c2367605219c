/*
 * Runs the ad manager against a simulated MAX SDK whose fill rate, latency and display failures
 * each case sets. A case starts the SDK, steps the world until a condition holds, then compares
 * load counts, callback answers and the manager's own flags. Together the cases cover repeated
 * start-up, the waiting time after failed loads, one answer per show, and a banner wish made
 * before the banner has loaded.
 */
#include "services/MAXSDKManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ADFixture.h"
#include "platform/MaxSdk.h"
#include "services/SDKConst.h"
#include "services/SDKManager.h"

namespace {

class MAXSDKManagerTest : public ADFixture {
protected:
    MAXSDKManager& Manager() { return *MAXSDKManager::Instance(); }
    double Now() { return world.engine().time().realtimeSinceStartup(); }
    // The times at which the unit's next `n` loads start.
    std::vector<double> NextLoadStarts(const std::string& unit, int n, double seconds) {
        std::vector<double> starts;
        // Loads that began earlier are left out; only a rise above this count is recorded.
        int seen = Sdk().LoadCount(unit);
        // The condition also does the recording, so a time is when the poll noticed the load, not
        // the exact start. If the seconds run out, the list is shorter than n, which is why
        // callers check its size first.
        RunUntil(
            [&] {
                if (Sdk().LoadCount(unit) > seen) {
                    seen = Sdk().LoadCount(unit);
                    starts.push_back(Now());
                }
                return static_cast<int>(starts.size()) >= n;
            },
            seconds);
        return starts;
    }
};

TEST_F(MAXSDKManagerTest, StartsOnceAndSetsUpEveryUnit) {
    Sdk().SetSettings(Fixed(1.f));
    SDKManager::InitSDK();
    SDKManager::InitSDK();  // before the SDK has answered
    ASSERT_TRUE(RunUntil([&] { return Manager().InitSuccessFlag; }, 3));
    // The three calls cover the distinct moments: nothing started, start pending, start done.
    SDKManager::InitSDK();
    world.RunFor(1);
    EXPECT_EQ(world.world().FindObjectsOfType<MAXSDKManager>().size(), 1u);
    std::size_t inits = 0;
    for (auto& line : world.log().Lines())
        inits += line.text.find("Applovin Max Inititial success.") != std::string::npos;
    EXPECT_EQ(inits, 1u);
    EXPECT_EQ(Sdk().UserId().size(), 32u);
    for (const char* unit :
         {SDKConst::MAX_INTERSTITIAL_AD_UNIT_ID, SDKConst::MAX_REWARDED_AD_UNIT_ID,
          SDKConst::MAX_BANNER_AD_UNIT_ID, SDKConst::MAX_MREC_AD_UNIT_ID}) {
        // A second set-up would have loaded the unit again and shown 2 here.
        EXPECT_EQ(Sdk().LoadCount(unit), 1) << unit;
    }
    EXPECT_TRUE(Manager().IsInterstitialReady());
    EXPECT_TRUE(Manager().IsRewardedAdReady());

    int completions = 0;
    Manager().ShowRewardedAd([&](bool) { ++completions; });
    CloseShownAd();
    world.RunFor(1);
    EXPECT_EQ(completions, 1) << "one subscription per callback despite three start-ups";
}

TEST_F(MAXSDKManagerTest, LoadFailuresBackOffAndASuccessStartsOver) {
    constexpr double latency = 0.5, slack = 0.1;
    StartSdk(Fixed(0.f, latency));
    // The first loads started with the SDK; each gap is the latency plus the back-off.
    const double rewardedFirst = Now();
    const auto rewarded = NextLoadStarts(SDKConst::MAX_REWARDED_AD_UNIT_ID, 6, 120);
    ASSERT_EQ(rewarded.size(), 6u);
    double previous = rewardedFirst;
    // The wait doubles with each failure and stops at 30 where doubling would give 32. With the
    // latency the gaps are 2.5, 4.5, 8.5, 16.5, 30.5 and 30.5 seconds, 93 in all, which fits in
    // the 120 allowed.
    const double expected[] = {2, 4, 8, 16, 30, 30};
    for (std::size_t i = 0; i < rewarded.size(); ++i) {
        EXPECT_NEAR(rewarded[i] - previous, latency + expected[i], slack) << "failure " << i + 1;
        previous = rewarded[i];
    }
    // The counter goes on rising after the wait has reached its limit.
    EXPECT_EQ(Manager().rewardedAdRetryAttempt, 6);

    auto settings = Sdk().Settings();
    settings.interstitial.fillRate = 1;
    Sdk().SetSettings(settings);
    // The interstitial has been failing all this time as well, so its next load may be a full 30
    // seconds off, plus the latency.
    ASSERT_TRUE(RunUntil([&] { return Manager().IsInterstitialReady(); }, 40));
    EXPECT_EQ(Manager().interstitialAdRetryAttempt, 0);
    settings.interstitial.fillRate = 0;
    // Must come before the show, because closing the ad starts the next load with whatever
    // settings hold then.
    Sdk().SetSettings(settings);
    Manager().ShowInterstitialAds(nullptr);
    CloseShownAd();  // the next interstitial loads at once and fails
    const double reloadedAt = Now();
    const auto after = NextLoadStarts(SDKConst::MAX_INTERSTITIAL_AD_UNIT_ID, 1, 10);
    ASSERT_EQ(after.size(), 1u);
    // About 2.5 seconds are expected; a counter that had not been reset would give about 30.5. One
    // frame of 1/30 second is added to the slack.
    EXPECT_NEAR(after[0] - reloadedAt, latency + 2, slack + 1.0 / 30)
        << "a success resets the back-off";
}

TEST_F(MAXSDKManagerTest, EachShowCompletesOnceAndAFailedDisplayCompletesWithFalse) {
    struct Case {
        float displayFailRate;
        bool closeByPlayer;
        bool result;
    };
    StartSdk(Fixed(1.f));
    // In the second case the display fails, so there is no ad to close and the answer must come by
    // itself.
    for (const Case& c : {Case{0.f, true, true}, Case{1.f, false, false}}) {
        SCOPED_TRACE(c.displayFailRate);
        auto s = Sdk().Settings();
        s.displayFailRate = c.displayFailRate;
        Sdk().SetSettings(s);
        // The second round relies on the reload made by the first.
        ASSERT_TRUE(RunUntil([&] { return Manager().IsRewardedAdReady(); }, 3));
        // Taken before the show, so the one extra load is the one that follows it.
        const int loads = Sdk().LoadCount(SDKConst::MAX_REWARDED_AD_UNIT_ID);
        std::vector<bool> results;
        Manager().ShowRewardedAd([&](bool r) { results.push_back(r); });
        if (c.closeByPlayer) CloseShownAd();
        world.RunFor(1);
        EXPECT_EQ(results, std::vector<bool>{c.result});
        EXPECT_EQ(Sdk().LoadCount(SDKConst::MAX_REWARDED_AD_UNIT_ID), loads + 1)
            << "the unit loads again at once";
        // With the stored callback emptied, a late event has nothing left to call.
        EXPECT_FALSE(static_cast<bool>(Manager().rewardedAdCallBack));
    }
}

struct BannerCase {
    const char* name;
    bool hideBeforeLoad;
    bool visible;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.name;
}

class MAXSDKManagerBannerTest : public MAXSDKManagerTest,
                                public ::testing::WithParamInterface<BannerCase> {};

TEST_P(MAXSDKManagerBannerTest, TheBannerTakesTheWantedStateWhenItLoads) {
    const BannerCase& c = GetParam();
    auto s = Fixed(1.f);
    s.banner = {1.f, 1.f, 1.f};
    Manager().ShowBanner();  // before start-up only the wish is kept
    StartSdk(s);
    // The SDK has started but the banner has not loaded yet, so the newer wish must replace the
    // earlier ShowBanner.
    if (c.hideBeforeLoad) Manager().HideBanner();
    ASSERT_TRUE(RunUntil([&] { return world.Logged(engine::LogType::Log, "Banner loaded "); }, 3));
    // The screen is read two steps after the log line, not in the same step as the load.
    world.Step();
    world.Step();
    bool drawn = false;
    for (auto& view : Sdk().Screen().views)
        drawn = drawn || view.format == platform::MaxAdFormat::Banner;
    // The SDK's screen and the manager's flag are checked apart, since the flag alone would not
    // show that the banner was drawn.
    EXPECT_EQ(drawn, c.visible);
    EXPECT_EQ(Manager().IsBannerOpen, c.visible);
    EXPECT_TRUE(world.Logged(engine::LogType::Log, std::string("OnBannerLoaded IsBannerOpen:") +
                                                       (c.visible ? "True" : "False")));
}

// The names become part of the test names, so they hold letters only, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, MAXSDKManagerBannerTest,
                         ::testing::Values(BannerCase{"ShownBeforeStartUp", false, true},
                                           BannerCase{"HiddenBeforeItsLoad", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
