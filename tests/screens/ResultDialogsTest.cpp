/*
 * Checks what the victory and defeat dialogs pay, which ads they ask for and which level they load
 * next. Each battle is played to its end on a two-camp level; the test then takes the dialog from
 * the dialog manager and presses its buttons. Ad requests end in two recording callbacks, so their
 * placement names can be compared as lists. The dialogs work on timers, so the RunFor lengths
 * decide whether a button is out yet and whether the next level has been loaded.
 */
#include "screens/ResultDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BattleFixture.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/PropEntry.h"
#include "features/PropSystem.h"
#include "services/AdCalls.h"

namespace {

using namespace actors;
using Veyloft::Dialog::DialogManager;

class ResultDialogsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        tw.world().LoadSceneNow("Loading");  // the persistent object with the dialog manager
        tw.Step();
        AdCalls::Install(
            [this](const char* placement, std::function<void(bool)> done) {
                // The answer comes within the call itself, so coins and props can be checked
                // straight after Press. Set videoPays before pressing.
                rewarded.push_back(placement);
                done(videoPays);
            },
            [this](const char* placement) { interstitials.push_back(placement); });
    }
    int Coins() { return App::Instance().CurrencyModel().Coin.Value(); }
    // Wins the current level 1 of two camps by capturing the neutral one.
    void Win(int levelID) {
        Play({{1, Camp, ActorGroupType::Player, 20, 0, -2},
              {2, Camp, ActorGroupType::None, 0, 0, 1}},
             levelID);
        Lay(1, 2);
        RunFor(0.8 + 1.4 + 1.1);  // captured, and the dialog opens a second later
    }

    std::vector<std::string> rewarded, interstitials;
    bool videoPays = true;
};

// The video offer's icon hops while the victory dialog is open, each time it opens,
// and rests once the dialog is closed.
TEST_F(ResultDialogsTest, TheVideoOffersIconHopsWhileTheDialogIsOpen) {
    Win(10);
    auto* win = DialogManager::Instance()->GetDialog<WinDialog>();
    ASSERT_TRUE(win->gameObject().activeSelf());
    auto* gift = win->btnAD->gameObject().GetComponentInChildren<engine::Animator>();
    ASSERT_NE(gift, nullptr);
    auto* rect = gift->gameObject().GetComponent<engine::RectTransform>();
    // Both extremes start from a real position, so the first comparison cannot be won by a made-up
    // number.
    float low = rect->anchoredPosition.y, top = low;
    for (int i = 0; i < 75; ++i) {  // a whole hop and its rest
        tw.Step();
        low = std::min(low, rect->anchoredPosition.y);
        top = std::max(top, rect->anchoredPosition.y);
    }
    EXPECT_GT(top, low + 5) << "it hops";
    // The lowest sample is taken as the resting height, and the check after closing wants exactly
    // this value back.
    const float rest = low;
    // Level 11 has to be in place before the button's delayed load asks for it.
    tw.engine().resources().SetOverride("Level/11",
                                        LevelJson(11, {{1, Camp, ActorGroupType::Player, 5, 0, -2},
                                                       {2, Camp, ActorGroupType::None, 5, 0, 2}}));
    win->btnNextLevel->Press();
    RunFor(2.3);  // 2 s, then the close of 0.2 s
    ASSERT_FALSE(win->gameObject().activeSelf());
    EXPECT_EQ(rect->anchoredPosition.y, rest) << "closed: at rest";
    EXPECT_FALSE(gift->GetBool("IsJumping"));
}

TEST_F(ResultDialogsTest, CoinTableFollowsTheNextLevelNumber) {
    const std::pair<int, int> cases[] = {{4, 50}, {5, 60}, {9, 60}, {10, 70}, {30, 70}};
    for (auto [won, coins] : cases) {
        // The payout reads the number already moved on by the win: winning 4 leaves 5 and pays 50,
        // winning 5 leaves 6 and pays 60. The pairs 4/5 and 9/10 pin both steps of the table.
        App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(won + 1);
        EXPECT_EQ(WinDialog::GetWinCoinCount(), coins) << "winning level " << won;
    }
}

TEST_F(ResultDialogsTest, WinPaysOnNextAfterTheButtonAppearsAndShowsAnInterstitial) {
    Win(10);
    auto* win = DialogManager::Instance()->GetDialog<WinDialog>();
    ASSERT_TRUE(win->gameObject().activeSelf());
    EXPECT_EQ(win->textCoin->text, "70");
    EXPECT_FALSE(win->btnNextLevel->gameObject().activeSelf())
        << "no next button in the first second";
    // A press on the hidden button must pay nothing, or the coins could be taken twice.
    win->btnNextLevel->Press();
    EXPECT_EQ(Coins(), 0);
    RunFor(1.05);
    win->btnNextLevel->Press();
    // The coins arrive with the press, before the 2 s wait and the load of the next level.
    EXPECT_EQ(Coins(), 70);
    tw.engine().resources().SetOverride("Level/11",
                                        LevelJson(11, {{1, Camp, ActorGroupType::Player, 5, 0, -2},
                                                       {2, Camp, ActorGroupType::None, 5, 0, 2}}));
    RunFor(2.3);  // 2 s, then the close of 0.2 s
    EXPECT_EQ(interstitials, (std::vector<std::string>{"NextLevel"}));
    EXPECT_FALSE(win->gameObject().activeSelf());
    EXPECT_EQ(Levels().LevelID().Value(), 11);
    EXPECT_FALSE(Actors().NowLevelActors().empty()) << "the next level is loaded";
}

TEST_F(ResultDialogsTest, TripledRewardReplacesTheSingleOneAndSkipsTheInterstitial) {
    Win(10);
    auto* win = DialogManager::Instance()->GetDialog<WinDialog>();
    videoPays = false;
    win->btnAD->Press();
    EXPECT_EQ(Coins(), 0) << "a failed video pays nothing";
    // The button has to stay after a failed video, since the second press below uses it.
    EXPECT_TRUE(win->btnAD->gameObject().activeSelf());
    videoPays = true;
    win->btnAD->Press();
    // 3 x 70 = 210; a total of 280 would mean the single reward had been paid as well.
    EXPECT_EQ(Coins(), 210);
    EXPECT_EQ(win->textCoin->text, "210");
    RunFor(2.1);
    EXPECT_TRUE(interstitials.empty());
    // Both attempts are listed, the failed one included.
    EXPECT_EQ(rewarded, (std::vector<std::string>{"WinDouble", "WinDouble"}));
}

TEST_F(ResultDialogsTest, FailRetriesTheSameLevelOrAddsABoosterForAVideo) {
    // The player's camp starts with no units, so the enemy's line from 2 to 1 takes it and the
    // battle is lost.
    Play(
        {{1, Camp, ActorGroupType::Player, 0, 0, -1, 0}, {2, Camp, ActorGroupType::AI_A, 20, 0, 1}},
        6);
    Lay(2, 1);
    RunFor(0.8 + 1.0);
    auto* fail = DialogManager::Instance()->GetDialog<FailDialog>();
    ASSERT_TRUE(fail->gameObject().activeSelf());
    // Compared as a difference, so the test does not depend on how many boosters a new player
    // starts with.
    const int stock = App::Instance().GetSystem<PropSystem>().FindProp(102)->Value();
    fail->btnAD->Press();
    EXPECT_EQ(App::Instance().GetSystem<PropSystem>().FindProp(102)->Value(), stock + 1);
    EXPECT_TRUE(interstitials.empty()) << "no interstitial after a paid video";
    EXPECT_EQ(Levels().LevelID().Value(), 6);
    EXPECT_EQ(Actors().NowLevelActors().size(), 2u) << "the same level is loaded afresh";
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready);
    GameManager::Instance()->StartGame();  // the ready screen's start
    PropEntry* booster = nullptr;
    for (PropEntry* e : tw.world().FindObjectsOfType<PropEntry>())
        if (e->propID == 102) booster = e;
    ASSERT_NE(booster, nullptr);
    EXPECT_TRUE(booster->Arriving()) << "the booster flies into its button as the battle shows";
    EXPECT_TRUE(booster->arrivalObj->gameObject().activeSelf());
    RunFor(PropEntry::ArrivalSeconds + 0.1);
    EXPECT_FALSE(booster->arrivalObj->gameObject().activeSelf());

    // Loses the reloaded level a second time. The manager shows the same dialog object again, so
    // `fail` still points at it.
    Lay(2, 1);
    RunFor(0.8 + 1.0);
    ASSERT_TRUE(fail->gameObject().activeSelf());
    fail->btnRestart->Press();
    // The list holds one entry for both defeats, so the video path added none.
    EXPECT_EQ(interstitials, (std::vector<std::string>{"FailRestart"}));
}

}  // namespace
