/*
 * Checks the battle HUD as a player meets it: which panels a level shows, what the restart button
 * does and how the strength bar divides its width. Tests load a small level, press the HUD's own
 * buttons and let the fake clock run, then compare the panels with the game state. Handlers that
 * record advert requests refer to local variables, so they are removed within the test that
 * installed them.
 */
#include "screens/GameUIManager.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/PropEntry.h"
#include "features/PropSystem.h"
#include "framework/Dialog.h"
#include "screens/ResultDialogs.h"
#include "services/AdCalls.h"

namespace {

using namespace actors;

class HudTest : public BattleTest {
protected:
    GameUIManager* Hud() {
        return dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager);
    }
    // The panel checks use the hierarchy, so a panel under a hidden parent counts as hidden.
    bool ReadyShown() { return Hud()->gameReadyUI->gameReadyPanel->activeInHierarchy(); }
    bool BattleShown() { return Hud()->gameUI->gameUIPanel->activeInHierarchy(); }
    bool PropsShown() { return Hud()->gameUI->propPanel->activeInHierarchy(); }
    const std::vector<ActorSpec> level = {{1, Camp, Player, 30, 0, -2, 30},
                                          {2, Camp, AiA, 10, 0, 2, 10},
                                          {3, Camp, Neutral, 0, 2, 0}};
};

TEST_F(HudTest, PanelsFollowTheLevelNumber) {
    const struct {
        int level;
        bool readyAtLoad, props;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (auto c : cases) {
        // The same field is placed under each level number before the scene loads, so differences
        // between the cases come from the number alone.
        tw.engine().resources().SetOverride("Level/" + std::to_string(c.level),
                                            LevelJson(c.level, level));
        Levels().LevelID().SetValue(c.level);
        tw.world().LoadSceneNow("Game");
        tw.Step();
        EXPECT_EQ(ReadyShown(), c.readyAtLoad) << c.level;
        // Level 1 goes straight into play. Levels 2 and 3 wait on the ready screen until the start
        // button is pressed.
        if (c.readyAtLoad) {
            EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready);
            Hud()->gameReadyUI->btnStartGame->Press();
        }
        EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
        EXPECT_FALSE(ReadyShown());
        EXPECT_TRUE(BattleShown());
        EXPECT_EQ(PropsShown(), c.props) << c.level;
        EXPECT_EQ(Hud()->gameUI->levelText->text, "LEVEL " + std::to_string(c.level));
    }
    Levels().LevelID().SetValue(4);
    EXPECT_EQ(Hud()->gameUI->levelText->text, "LEVEL 4") << "the label follows a change at once";
}

TEST_F(HudTest, RestartReloadsTheSameLevelAndShowsTheReadyScreenAgain) {
    Play(level, 3);
    Lay(1, 3);
    RunFor(1);
    std::vector<std::string> interstitials;
    AdCalls::Install(nullptr, [&](const char* placement) {
        // This runs inside the advert request, so it checks the order: the ready screen has to be
        // up before the advert is asked for.
        EXPECT_TRUE(ReadyShown()) << "asked for after the reload has begun";
        interstitials.push_back(placement);
    });
    Hud()->gameUI->btnRestart->Press();
    // Removes the handler, which refers to the local list, before that list goes out of scope.
    AdCalls::Install(nullptr, nullptr);
    EXPECT_EQ(interstitials, std::vector<std::string>{"Restart"});
    EXPECT_EQ(Levels().LevelID().Value(), 3);
    EXPECT_TRUE(Lines().AllLines().empty());
    EXPECT_TRUE(ReadyShown());
    EXPECT_EQ(Actor(1)->ownActorData->level, 30) << "a fresh copy of the level";
}

// A press in the second between a win and its dialog once reloaded the level, then the
// pending win cleared the new battlefield, moved the level on and opened the dialog.
TEST_F(HudTest, TheBattlesButtonsAreInertBetweenAResultAndItsDialog) {
    Play({{1, Camp, Player, 30, 0, -2, 30}, {2, Camp, Neutral, 0, 0, 0}},
         9);  // every prop unlocked
    int readies = 0;
    // Added after Play, so loading the level is not counted and a count above zero means a reload.
    auto counted = GameManager::Instance()->OnGameReady.Add([&] { ++readies; });
    Lay(1, 2);
    // Waits up to 30 seconds in steps of 0.1 and stops at the first step that finds the battle
    // decided. The presses below therefore fall early in the second before the win dialog.
    for (int i = 0; i < 300 && !GameManager::Instance()->IsDecided(); ++i) RunFor(0.1);
    ASSERT_TRUE(GameManager::Instance()->IsDecided());
    PropEntry* booster = nullptr;
    for (auto* entry : tw.world().FindObjectsOfType<PropEntry>(true)) {
        if (entry->propID == 102) booster = entry;
    }
    ASSERT_NE(booster, nullptr);
    // The stock is noted before the press, because an accepted press would use up a booster or set
    // it working.
    const int stock = App::Instance().GetSystem<PropSystem>().FindProp(102)->Value();
    std::vector<std::string> interstitials;
    AdCalls::Install(nullptr, [&](const char* placement) { interstitials.push_back(placement); });
    Hud()->gameUI->btnRestart->Press();
    booster->propBtn->Press();
    AdCalls::Install(nullptr, nullptr);
    EXPECT_EQ(readies, 0) << "no reload";
    EXPECT_TRUE(interstitials.empty());
    EXPECT_EQ(App::Instance().GetSystem<PropSystem>().FindProp(102)->Value(), stock);
    EXPECT_FALSE(App::Instance().GetSystem<PropSystem>().CheckPropWorking(102));
    // Takes the clock past the rest of that second, so the pending win goes through. A level of 10
    // instead of 9 shows that it was neither lost nor counted twice.
    RunFor(1.1);
    EXPECT_EQ(Levels().LevelID().Value(), 10) << "the level moved on once";
    EXPECT_TRUE(Veyloft::Dialog::DialogManager::Instance()
                    ->GetDialog<WinDialog>()
                    ->gameObject()
                    .activeSelf());
    // The callback refers to a local counter and must not outlive this test.
    GameManager::Instance()->OnGameReady.Remove(counted);
}

TEST_F(HudTest, StrengthBarSharesTheWidthAndRefreshesOncePerSecond) {
    Play(level, 3);
    GameProgressUI* bar = Hud()->gameUI->gameUIPanel->GetComponentInChildren<GameProgressUI>();
    ASSERT_NE(bar, nullptr);
    // Gives 0 for an item that exists but is hidden and -1 if the side has no item, so the check
    // on AI_B also proves that its item is there.
    auto width = [&](ActorGroupType side) {
        for (auto* item : bar->allProgressItem)
            if (item->GetGroupType() == side)
                return item->gameObject().activeSelf() ? item->itemRect->sizeDelta.x : 0.f;
        return -1.f;
    };
    const float full = bar->progressWidthMax;  // the bar leaves room for the pause button
    EXPECT_GT(full, 400.f);
    // The sides hold 30 and 10, so the player gets 30/40 of the full width and the AI 10/40.
    EXPECT_FLOAT_EQ(width(Player), full * 30 / 40);
    EXPECT_FLOAT_EQ(width(AiA), full * 10 / 40);
    EXPECT_EQ(width(ActorGroupType::AI_B), 0.f) << "a side without buildings is hidden";
    // Raises the power behind the bar's back: with 30 against 30 the AI's share should grow to
    // half, but not before the next refresh.
    Actor(2)->ownActorData->level = 30;
    RunFor(0.9);
    EXPECT_FLOAT_EQ(width(AiA), full * 10 / 40) << "not yet: once per second";
    // 0.9 and 0.2 seconds make 1.1, which takes the clock past one refresh.
    RunFor(0.2);
    EXPECT_FLOAT_EQ(width(AiA), full / 2);
}

}  // namespace
