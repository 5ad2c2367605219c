/*
 * Exercises the ad flow through its recorded outside calls, the showing count and what the SDK has
 * on screen. Tests set a level and load settings, start the SDK, request ads and step time.
 * Comparing whole call lists makes the order of analytics, dialogs and completion part of what is
 * checked, which is why the list is cleared just before a request.
 */
#include "services/ADMudule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ADFixture.h"
#include "platform/MaxSdk.h"
#include "services/IADDelegate.h"
#include "services/SDKManager.h"

namespace {

using Calls = std::vector<std::string>;

class ADMuduleTest : public ADFixture {
protected:
    // A completion that writes down its result among the other calls.
    ADCallBack Record(std::vector<bool>* results = nullptr) {
        // Completions land in the same list as the host's calls, which lets a test check their
        // order against the analytics. The results vector is held by pointer, so it must outlive
        // the request; null means results aren't kept.
        return [this, results](bool r) {
            calls.push_back(r ? "completed:true" : "completed:false");
            sumAtCompletion = SumWatchAD();
            if (results) results->push_back(r);
        };
    }
    bool BannerDrawn() {
        for (auto& view : Sdk().Screen().views) {
            if (view.format == platform::MaxAdFormat::Banner) return true;
        }
        return false;
    }
    // Counts start at 0, so -1 means no completion has run.
    int sumAtCompletion = -1;
};

TEST_F(ADMuduleTest, BannerMRecAndInterstitialsWaitForLevelFour) {
    StartSdk(Fixed(1.f));
    ASSERT_TRUE(RunUntil([] { return ADMudule::IsInterstitialReady(); }, 3));
    world.RunFor(1);  // banner and MREC loaded too
    struct Case {
        int level;
        bool shown;
    };
    // Levels 3 and 4 sit on either side of the limit with the same ads loaded, so only the level
    // can explain a difference.
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        calls.clear();
        const int interstitials = ADMudule::interstitial_count;
        const int watched = SumWatchAD();
        ADMudule::ShowBanner();
        ADMudule::ShowMRec();
        ADMudule::ShowInterstitialAds(InsertPos::NextLevel, Record());
        // Shorter than the 1 s before an ad may be closed and the 5 s it runs, so a shown
        // interstitial is still up for the checks below.
        world.RunFor(0.1);
        EXPECT_EQ(ADMudule::IsBannerShowing(), c.shown);
        EXPECT_EQ(BannerDrawn(), c.shown);
        EXPECT_EQ(IADDelegate::IsMRecShowing(), c.shown);
        EXPECT_EQ(ADMudule::interstitial_count, interstitials + (c.shown ? 1 : 0));
        EXPECT_EQ(Sdk().IsShowingFullscreenAd(), c.shown);
        if (!c.shown) {
            EXPECT_EQ(calls, Calls{"completed:true"})
                << "no ad, no analytics, and the game goes on at once";
            EXPECT_EQ(SumWatchAD(), watched);
            continue;
        }
        EXPECT_EQ(calls, (Calls{"ADInsertitialTriger:NextLevel", "WatchInsertitialAds:NextLevel"}));
        CloseShownAd();
        EXPECT_EQ(calls.back(), "completed:true");
        EXPECT_EQ(sumAtCompletion, watched + 1) << "counted before the caller hears of it";
        ADMudule::ShowBannerAndHideMRec();
        EXPECT_FALSE(IADDelegate::IsMRecShowing());
        ADMudule::ShowMRecAndHideBanner();
        EXPECT_FALSE(ADMudule::IsBannerShowing());
        EXPECT_TRUE(IADDelegate::IsMRecShowing());
    }
}

TEST_F(ADMuduleTest, ReadyVideoAtLevelOneCompletesWhenClosedEvenEarly) {
    SetLevel(1);
    StartSdk(Fixed(1.f));
    ASSERT_TRUE(RunUntil([] { return ADMudule::IsRewardedAdReady(); }, 3));
    calls.clear();
    const int watched = SumWatchAD();
    ADMudule::ShowRewardedAd(RewardPos::WinDouble, Record());
    EXPECT_EQ(ADMudule::rewarded_count, 1);
    world.Step();
    EXPECT_TRUE(Sdk().IsShowingFullscreenAd());
    EXPECT_EQ(calls, (Calls{"RewardTriger:WinDouble", "WatchRewardAds:WinDouble"}));
    CloseShownAd();  // 1 s into a 5 s video
    EXPECT_EQ(calls, (Calls{"RewardTriger:WinDouble", "WatchRewardAds:WinDouble", "completed:true",
                            "RewardCompleted"}));
    EXPECT_EQ(sumAtCompletion, watched + 1);
    // Closing at 1 s comes before the SDK's reward event, so the true completion above must come
    // from the close alone.
    EXPECT_FALSE(world.Logged(engine::LogType::Log, "OnRewardedAdReceivedRewardEvent"));
    EXPECT_TRUE(RunUntil([] { return ADMudule::IsRewardedAdReady(); }, 2))
        << "the next video loads";
}

TEST_F(ADMuduleTest, AVideoReadyAfterAWaitShowsOverTheOpenLoadingDialog) {
    SetLevel(1);
    auto s = Fixed(1.f);
    // Loading ends about 2.5 s in, between the second and third one-second checks, so the try
    // count is 3 when the video shows.
    s.rewarded = {1.f, 2.5f, 2.5f};
    StartSdk(s);  // the first video loads from now on
    calls.clear();
    ADMudule::ShowRewardedAd(RewardPos::FlyChest, Record());
    EXPECT_EQ(calls, (Calls{"RewardTriger:FlyChest", "RewardLoading", "ShowADLoadingDialog"}));
    ASSERT_TRUE(RunUntil([&] { return Sdk().IsShowingFullscreenAd(); }, 5));
    EXPECT_EQ(SDKManager::moreRewardADTryCount, 3);
    EXPECT_EQ(Count("CloseADLoadingDialog"), 0u)
        << "the dialog stays under the video until it ends";
    CloseShownAd();
    EXPECT_EQ(calls, (Calls{"RewardTriger:FlyChest", "RewardLoading", "ShowADLoadingDialog",
                            "RewardLoadingYes", "WatchRewardAds:FlyChest", "CloseADLoadingDialog",
                            "completed:true", "RewardCompleted"}));
}

// Fill 0 for videos: the wait runs its ten checks, then an interstitial stands in or
// the player is told.
class ADMuduleNoVideoTest : public ADMuduleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ADMuduleNoVideoTest, TenChecksThenTheInterstitialOrTheToast) {
    const bool interstitialReady = GetParam();
    SetLevel(1);
    auto s = Fixed(0.f);
    s.interstitial.fillRate = interstitialReady ? 1.f : 0.f;
    StartSdk(s);
    world.RunFor(1);
    calls.clear();
    const int watched = SumWatchAD();
    std::vector<bool> results;
    ADMudule::ShowRewardedAd(RewardPos::Fail, Record(&results));
    // Checks come one a second: nine have run at 9.5 s, and the tenth, at about 10 s, ends the
    // wait, so nothing is decided yet.
    world.RunFor(9.5);
    EXPECT_EQ(SDKManager::moreRewardADTryCount, 9);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Count("CloseADLoadingDialog"), 0u);
    ASSERT_TRUE(RunUntil([&] { return Count("CloseADLoadingDialog") > 0; }, 2));
    EXPECT_EQ(SDKManager::moreRewardADTryCount, 10);
    // Both outcomes share this opening: the dialog closes and the interstitial is tried before the
    // two paths part.
    const Calls head{"RewardTriger:Fail", "RewardLoading", "ShowADLoadingDialog",
                     "CloseADLoadingDialog", "ADInsertitialTriger:Replace"};
    if (interstitialReady) {
        Calls expected = head;
        expected.push_back("RewardLoadingReplace");
        EXPECT_EQ(calls, expected);
        world.Step();
        EXPECT_TRUE(Sdk().IsShowingFullscreenAd());
        CloseShownAd();
        EXPECT_EQ(results, std::vector<bool>{true}) << "closing the stand-in grants the reward";
    } else {
        Calls expected = head;
        for (const char* c : {"ADInsertitialNo", "RewardLoadingNo",
                              "FloatingWindow:<video_not_ready>", "completed:false"})
            expected.push_back(c);
        EXPECT_EQ(calls, expected);
        // The extra time shows that the failure is final: a late retry would add a second result
        // or toast.
        world.RunFor(5);
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(Count("FloatingWindow:<video_not_ready>"), 1u);
    }
    EXPECT_EQ(SumWatchAD(), watched + 1) << "a failed request counts too";
}

INSTANTIATE_TEST_SUITE_P(Fallback, ADMuduleNoVideoTest, ::testing::Values(true, false),
                         [](const auto& test) {
                             return test.param ? "InterstitialReady" : "NothingReady";
                         });

TEST_F(ADMuduleTest, PlacementsTravelAsTheirNames) {
    // Level 5 clears the limit of four; below it the interstitial rows would record no trigger and
    // fail.
    SetLevel(5);
    StartSdk(Fixed(1.f));
    struct Case {
        std::function<void()> request;
        std::string expected;
    };
    // None of the rows supplies a completion, so the flow also has to finish without one. The last
    // row passes a plain string, which must be recorded unchanged.
    const Case cases[] = {
        {[] { ADMudule::ShowInterstitialAds(InsertPos::NextLevel); },
         "ADInsertitialTriger:NextLevel"},
        {[] { ADMudule::ShowInterstitialAds(InsertPos::Restart); }, "ADInsertitialTriger:Restart"},
        {[] { ADMudule::ShowInterstitialAds(InsertPos::FailRestart); },
         "ADInsertitialTriger:FailRestart"},
        {[] { ADMudule::ShowRewardedAd(RewardPos::Fail, nullptr); }, "RewardTriger:Fail"},
        {[] { ADMudule::ShowRewardedAd(RewardPos::WinDouble, nullptr); }, "RewardTriger:WinDouble"},
        {[] { ADMudule::ShowRewardedAd(RewardPos::FlyChest, nullptr); }, "RewardTriger:FlyChest"},
        {[] { ADMudule::ShowRewardedAd(RewardPos::BuyProp, nullptr); }, "RewardTriger:BuyProp"},
        {[] { ADMudule::ShowRewardedAd("test", nullptr); }, "RewardTriger:test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each row uses up an ad, so the next one waits until both kinds are loaded again, about
        // 0.5 s with these settings.
        ASSERT_TRUE(RunUntil(
            [] { return ADMudule::IsInterstitialReady() && ADMudule::IsRewardedAdReady(); }, 3));
        calls.clear();
        c.request();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), c.expected);
        CloseShownAd();
    }
    // Three interstitial and five rewarded rows give these totals, so a new row must raise one of
    // them.
    EXPECT_EQ(ADMudule::interstitial_count, 3);
    EXPECT_EQ(ADMudule::rewarded_count, 5);
}

}  // namespace
