/*
 * Checks that the pause dialog stops a battle that is visibly under way and that each way out of
 * it leaves the right game state. The fixture loads the scene with the dialog manager, then plays
 * a level with troops already marching, so the neutral camp's power tells whether time is passing.
 * Tests open the dialog with the HUD's button or with Esc and read the state after it closes.
 */
#include "screens/PauseDialog.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIControls.h"
#include "framework/Dialog.h"
#include "screens/GameUIManager.h"
#include "screens/SettingDialog.h"
#include "services/AdCalls.h"

namespace {

using namespace actors;
using Veyloft::Dialog::DialogManager;

class PauseDialogTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        tw.world().LoadSceneNow("Loading");  // the persistent object with the dialog manager
        tw.Step();
        // The handler refers to this fixture, which is why TearDown takes it out again.
        AdCalls::Install(nullptr, [this](const char* p) { interstitials.push_back(p); });
        Play(level, 3);
        Lay(1, 3);
        RunFor(2.5);  // the first troops have reached the neutral camp
    }
    void TearDown() override { AdCalls::Install(nullptr, nullptr); }
    GameUI* Battle() {
        return dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)->gameUI;
    }
    PauseDialog* Dialog() { return DialogManager::Instance()->GetDialog<PauseDialog>(); }
    bool Open() { return DialogManager::Instance()->IsActive<PauseDialog>(); }
    // The press and the release each get their own frame, so the game sees the key go down and a
    // second call counts as a new press.
    void Esc() {
        tw.engine().input().KeyEvent(engine::Key::Escape, true);
        tw.Step();
        tw.engine().input().KeyEvent(engine::Key::Escape, false);
        tw.Step();
    }
    // Troops from the player's line bring this below its starting 20, which makes it a simple
    // clock for the battle.
    int NeutralPower() { return Actor(3)->ownActorData->level; }

    const std::vector<ActorSpec> level = {{1, Camp, Player, 30, 0, -2, 30},
                                          {2, Camp, AiA, 10, 0, 4, 10},
                                          {3, Camp, Neutral, 20, 2, 0}};
    std::vector<std::string> interstitials;
};

TEST_F(PauseDialogTest, TheBattleStandsStillWhileThePauseIsOpen) {
    const int before = NeutralPower();
    // Without this the test could pass with troops that had not arrived yet, as the power would
    // then stand still in any case.
    ASSERT_LT(before, 20) << "the troops are already at work";
    Battle()->btnPause->Press();
    ASSERT_TRUE(Open());
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Pause);
    RunFor(2);
    EXPECT_EQ(NeutralPower(), before);
    Dialog()->_btnResume->Press();
    // Gives the dialog time to close before its state is read.
    RunFor(0.5);
    EXPECT_FALSE(Open());
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
    RunFor(1.5);
    EXPECT_LT(NeutralPower(), before) << "and goes on after";
}

TEST_F(PauseDialogTest, EscOpensAndClosesItAndTheCloseButtonResumesToo) {
    Esc();
    ASSERT_TRUE(Open());
    // The first Esc opened the dialog and this one closes it, so the key works as a switch.
    Esc();
    RunFor(0.5);
    EXPECT_FALSE(Open());
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
    Esc();
    ASSERT_TRUE(Open());
    Dialog()->_closeButton->Press();
    RunFor(0.5);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
}

TEST_F(PauseDialogTest, SettingsOpenOverItAndEscLeavesThemAlone) {
    Battle()->btnPause->Press();
    Dialog()->_btnSetting->Press();
    auto* settings = DialogManager::Instance()->GetDialog<SettingDialog>();
    ASSERT_TRUE(settings->gameObject().activeSelf());
    // Both checks below matter: the dialog is still there and the battle has not resumed
    // underneath the settings.
    Esc();
    EXPECT_TRUE(Open()) << "Esc is not the pause's while the settings are over it";
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Pause);
}

TEST_F(PauseDialogTest, RestartReloadsTheLevelAndQuitAsksTheEngineToStop) {
    Battle()->btnPause->Press();
    Dialog()->_btnRestart->Press();
    RunFor(0.5);
    EXPECT_FALSE(Open());
    EXPECT_EQ(interstitials, std::vector<std::string>{"Restart"});
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready);
    EXPECT_TRUE(Lines().AllLines().empty());
    EXPECT_EQ(NeutralPower(), 20) << "a fresh copy of the level";
    // After the restart the game is in the Ready state, where Esc must not open the dialog.
    // StartGame is needed before the pause button is used again.
    Esc();
    EXPECT_FALSE(Open()) << "no pause before the battle is being played";
    GameManager::Instance()->StartGame();
    Battle()->btnPause->Press();
    // Checked before the press, so the request seen afterwards must come from the quit button.
    EXPECT_FALSE(tw.engine().QuitRequested());
    Dialog()->_btnQuit->Press();
    EXPECT_TRUE(tw.engine().QuitRequested());
}

}  // namespace
