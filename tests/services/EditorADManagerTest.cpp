/*
 * Plays an ad request through to its answer with panels in place of real ads. A request enters
 * through the delegate and opens a panel, a button handler on the manager closes that panel, and
 * the callback receives true or false. The fixture never hands the manager to the delegate; the
 * two find each other on their own.
 */
#include "services/EditorADManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "services/EditorADDelegate.h"

namespace {

class EditorADManagerTest : public ::testing::Test {
protected:
    EditorADManagerTest() {
        auto* root = tw.world().CreateGameObject("EditorAD", nullptr, false);
        // Looping over the addresses of the two members lets one call fill both pointers.
        for (auto** panel : {&interstitial, &rewarded})
            *panel = tw.world().CreateGameObject("Panel", root, false);
        manager = root->AddComponent<EditorADManager>();
        manager->_interstitialPanel = interstitial;
        manager->_rewardedPanel = rewarded;
        // The root stays inactive until both panels are assigned, so the manager does not become
        // active with null panels.
        root->SetActive(true);
    }
    TestWorld tw;
    engine::GameObject* interstitial = nullptr;
    engine::GameObject* rewarded = nullptr;
    EditorADManager* manager = nullptr;
    EditorADDelegate ads;
    std::vector<bool> results;
    // Each call appends its answer, so the list shows how often the callback ran as well as what
    // it got. The lambda holds this and must not outlive the fixture.
    ADCallBack Record() {
        return [this](bool r) { results.push_back(r); };
    }
};

TEST_F(EditorADManagerTest, PanelButtonsCompleteTheirRequestOnce) {
    struct Case {
        const char* name;
        bool rewardedRequest;
        std::function<void(EditorADManager&)> click;
        bool result;
    };
    const Case cases[] = {
        {"close interstitial", false, [](EditorADManager& m) { m.OnClickCloseInterstitial(); },
         true},
        {"close video", true, [](EditorADManager& m) { m.OnClickCloseRewarded(); }, false},
        {"close video and get", true, [](EditorADManager& m) { m.OnClickCloseAndGetRewarded(); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the answers of the case before must go.
        results.clear();
        engine::GameObject* panel = c.rewardedRequest ? rewarded : interstitial;
        if (c.rewardedRequest) {
            ads.ShowRewardedAd("test", Record());
        } else {
            ads.ShowInterstitialAds("test", Record());
        }
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_TRUE(results.empty());
        c.click(*manager);
        // The second click finds no open request. Had the callback been kept, the list would hold
        // two answers.
        c.click(*manager);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(results, std::vector<bool>{c.result});
    }
}

TEST_F(EditorADManagerTest, ADisabledPanelIgnoresItsButtons) {
    ads.ShowRewardedAd("test", Record());
    manager->SetEnabled(false);
    manager->OnClickCloseAndGetRewarded();
    // The click is dropped but the request is not: once the manager is enabled again, the same
    // click answers it with true.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(rewarded->activeSelf());
    manager->SetEnabled(true);
    manager->OnClickCloseAndGetRewarded();
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(EditorADManagerTest, BannerAndMRecAreFlags) {
    EXPECT_FALSE(ads.IsBannerShowing());
    ads.ShowBanner();
    ads.ShowMRec();
    EXPECT_TRUE(ads.IsBannerShowing());
    EXPECT_TRUE(ads.IsMRecShowing());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "Show MRec"));
    ads.HideBanner();
    ads.HideMRec();
    EXPECT_FALSE(ads.IsBannerShowing() || ads.IsMRecShowing());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "Hide MRec"));
}

}  // namespace
