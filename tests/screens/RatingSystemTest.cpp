/*
 * Checks when the rating dialog is offered and what its buttons do. Ready loads a level through
 * the real scene flow and lets the dialog come up by itself; the tests then press its buttons and
 * read the stored keys, the recorded URLs and CanShowRatingNow. Three conditions hold a showing
 * back: the day's stored record, the gap since the last showing, and the key set once the store
 * page was opened. The tests move the fake clock to lift one at a time.
 */
#include "screens/RatingSystem.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/Dialog.h"
#include "framework/Storage.h"
#include "platform/UrlOpener.h"
#include "services/NetworkSetting.h"

namespace {

using namespace actors;
using Veyloft::Dialog::DialogManager;

class RatingTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The handler captures this fixture, so TearDown takes it out again before the fixture is
        // gone.
        platform::UrlOpener::Install([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { platform::UrlOpener::Install(nullptr); }

    // The ready screen of `levelID`, as a player reaches it, and half a second on it.
    void Ready(int levelID) {
        // The level text and number must be in place before the scene loads, since the load reads
        // them.
        tw.engine().resources().SetOverride("Level/" + std::to_string(levelID),
                                            LevelJson(levelID, level));
        Levels().LevelID().SetValue(levelID);
        tw.world().LoadSceneNow("Game");
        tw.Step();
        if (GameManager::Instance()->NowGameState() != GameState::Ready) {
            GameManager::Instance()->GameReady();
            tw.Step();
        }
        RunFor(0.6);
    }
    RatingSystem& Rating() { return App::Instance().GetSystem<RatingSystem>(); }
    bool Shown() { return DialogManager::Instance()->IsActive<RatingStarDialog>(); }
    RatingStarDialog* Dialog() { return DialogManager::Instance()->GetDialog<RatingStarDialog>(); }
    RatingClickableStar* Star(int i) {
        std::vector<RatingClickableStar*> stars;
        Dialog()->gameObject().GetComponentsInChildren(stars, true);
        for (RatingClickableStar* s : stars)
            if (s->_starIndex == i) return s;
        return nullptr;
    }
    void NextDay() {
        tw.clock().SetUtcMilliseconds(tw.engine().time().UtcMilliseconds() + 24LL * 3600 * 1000);
        // With the gap lifted, the stored records alone decide whether it shows.
        Rating().Model().LastShowTimestamp = 0;  // a new run
    }

    const std::vector<ActorSpec> level = {{1, Camp, Player, 10, 0, -2}, {2, Camp, AiA, 10, 0, 3}};
    std::vector<std::string> opened;
};

TEST_F(RatingTest, TheReadyScreenOffersItFromLevelTenOnOnceADay) {
    Ready(9);
    EXPECT_FALSE(Shown()) << "level 9 never asks";
    Ready(10);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Storage::Instance().GetInt(RatingSystem::TodayKey(), 0), 1);
    Dialog()->Deactivate();
    // Outlasts the gap, so a refusal at level 11 can only come from the day's record.
    RunFor(RatingSystem::MaxTimeGapToShow + 1);
    Ready(11);
    EXPECT_FALSE(Shown()) << "one showing a day, whatever the gap";
    NextDay();
    Ready(12);
    EXPECT_TRUE(Shown()) << "a new day asks again";
}

TEST_F(RatingTest, WithinARunShowingsStayFiveMinutesApartAcrossMidnight) {
    // Shortly before midnight: shown, then the day key changes.
    const auto now = tw.engine().time().Now();
    // At 14:30 this adds 86400 - 52200 - 60 = 34140 s. Odd seconds are not subtracted, so the
    // clock lands within the day's last minute.
    tw.clock().SetUtcMilliseconds(tw.engine().time().UtcMilliseconds() +
                                  (86400 - (now.Hour() * 3600 + now.Minute() * 60) - 60) * 1000LL);
    Ready(10);
    ASSERT_TRUE(Shown());
    Dialog()->Deactivate();
    RunFor(120);
    EXPECT_FALSE(Rating().CanShowRatingNow()) << "a new day, but not 300 s since";
    // 120 + 200 = 320 s, now past the 300 s gap.
    RunFor(200);
    EXPECT_TRUE(Rating().CanShowRatingNow());
}

TEST_F(RatingTest, AnyCountOfStarsOpensTheStorePageAndEndsThePrompting) {
    for (int stars : {1, 5}) {
        SCOPED_TRACE(stars);
        // The previous pass stored this key, which would keep the dialog from showing again.
        Storage::Instance().DeleteKey(RatingSystem::HasGotoTheMarketKey);
        NextDay();
        opened.clear();
        Ready(10);
        ASSERT_TRUE(Shown());
        Star(stars)->_starButton->Press();
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(Star(i)->IsLit(), i <= stars) << "star " << i;
        Dialog()->_rateButton->Press();
        RunFor(0.5);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(opened, std::vector<std::string>{Configs::publishUrl});
        NextDay();
        // The day and the gap are both lifted here, so only the stored market key can refuse.
        EXPECT_FALSE(Rating().CanShowRatingNow()) << "never again";
    }
}

TEST_F(RatingTest, ConfirmingWithoutAStarMakesTheFifthBlinkAndOpensNothing) {
    Ready(10);
    ASSERT_TRUE(Shown());
    Dialog()->_rateButton->Press();
    RunFor(0.2);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Star(5)->_reminderAnimator->GetBool("IsBlink"));
    Star(2)->_starButton->Press();
    EXPECT_FALSE(Star(5)->_reminderAnimator->GetBool("IsBlink")) << "a choice stops the reminder";
    // Choosing a star stores nothing; the key belongs to confirming.
    EXPECT_FALSE(Storage::Instance().GetBool(RatingSystem::HasGotoTheMarketKey, false));
}

}  // namespace
