/*
 * Drives the screens around and during a battle. GameUIManager swaps the ready and battle panels,
 * whose components subscribe to buttons and to the level number when enabled and unsubscribe by
 * the stored ids when disabled. The strength bar works by polling instead, and the rating offer by
 * a coroutine that waits and then checks that its screen is still up.
 */
#include "screens/GameUIManager.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIControls.h"
#include "features/GameGuideManager.h"
#include "framework/Dialog.h"
#include "framework/StringFormat.h"
#include "screens/PauseDialog.h"
#include "screens/RatingSystem.h"
#include "screens/SettingDialog.h"
#include "services/AdCalls.h"

std::string LevelLabel() {
    return StringFormat("LEVEL {0}", App::Instance().GetSystem<LevelSystem>().LevelID().Value());
}

namespace {
// Writes the label at once, since the event reports only later changes. The handler keeps the bare
// label pointer, so the returned id must go to UnwatchLevel before the label is destroyed.
engine::EventId WatchLevel(engine::Text* label) {
    if (label) label->text = LevelLabel();
    return App::Instance().GetSystem<LevelSystem>().LevelID().OnValueChange.Add(
        [label](const int&, const int&) {
            if (label) label->text = LevelLabel();
        });
}
// A screen can be disabled when the App is already gone, so its existence is checked before the
// level is reached through it.
void UnwatchLevel(engine::EventId id) {
    if (App::HasInstance())
        App::Instance().GetSystem<LevelSystem>().LevelID().OnValueChange.Remove(id);
}
void Show(engine::GameObject* panel, bool show) {
    if (panel && panel->activeSelf() != show) panel->SetActive(show);
}
}  // namespace

// ---- ready screen ----------------------------------------------------------------

void GameReadyUI::RefreshGameReadyUI(bool show) {
    Show(gameReadyPanel, show);
}

// The handlers read the actions at the click, not at subscription, so a start action that
// EnterGameReady sets on an already enabled screen still takes effect.
void GameReadyUI::OnEnable() {
    if (btnSetting)
        _setting = btnSetting->onClick.Add([this] {
            if (onSettingAction) onSettingAction();
        });
    if (btnStartGame)
        _start = btnStartGame->onClick.Add([this] {
            if (onStartGameAction) onStartGameAction();
        });
    _level = WatchLevel(levelText);
}

void GameReadyUI::OnDisable() {
    if (btnSetting) btnSetting->onClick.Remove(_setting);
    if (btnStartGame) btnStartGame->onClick.Remove(_start);
    UnwatchLevel(_level);
}

// ---- battle screen ---------------------------------------------------------------

void GameUI::RefreshGameUI(bool show) {
    Show(gameUIPanel, show);
}

void GameUI::OnEnable() {
    _level = WatchLevel(levelText);
    if (btnRestart)
        _restart = btnRestart->onClick.Add([] {
            // A battle that is already decided cannot be restarted from here. Otherwise the game
            // returns to the ready state before the interstitial is requested.
            if (!GameManager::IsInited() || GameManager::Instance()->IsDecided()) return;
            GameManager::Instance()->GameReady();
            AdCalls::ShowInterstitial("Restart");
        });
    if (btnPause) _pause = btnPause->onClick.Add([] { PauseDialog::OpenOverBattle(); });
    // The props appear from level 3 on: level 2 hides the panel, level 3 shows it. The level is
    // read when the screen is enabled.
    Show(propPanel, App::Instance().GetSystem<LevelSystem>().LevelID().Value() > 2);
}

void GameUI::OnDisable() {
    UnwatchLevel(_level);
    if (btnRestart) btnRestart->onClick.Remove(_restart);
    if (btnPause) btnPause->onClick.Remove(_pause);
}

void GameUI::Update() {
    if (!engine::Engine::Get().input().GetKeyDown(engine::Key::Escape)) return;
    using Veyloft::Dialog::DialogManager;
    // Esc closes the pause it opened, and opens it over a battle being played.
    if (DialogManager::IsInited() && DialogManager::Instance()->IsActive<PauseDialog>() &&
        !DialogManager::Instance()->IsActive<SettingDialog>()) {
        DialogManager::Instance()->GetDialog<PauseDialog>()->Deactivate();
    } else {
        // Also reached with the settings open over the pause. OpenOverBattle then refuses, because
        // the battle is not in Play, so Esc leaves both dialogs alone.
        PauseDialog::OpenOverBattle();
    }
}

// ---- strength bar ----------------------------------------------------------------

void GameProgressItem::Refresh(float width) {
    if (itemRect) itemRect->sizeDelta.x = width;
    // A side with no strength left has its segment hidden, and a later positive width shows it
    // again.
    const bool show = width > 0;
    if (gameObject().activeSelf() != show) gameObject().SetActive(show);
}

void GameProgressUI::RefreshProgress() {
    App::Instance().GetSystem<ActorSystem>().GetGameProgressDatas(_datas);
    for (const GameProgressData& d : _datas) {
        for (GameProgressItem* item : allProgressItem) {
            if (item->GetGroupType() != d.actorGroupType) continue;
            // With a full width of 555, a side holding 30 of 120 levels gets 555 * 30 / 120 =
            // 138.75. The float width comes first, so the division keeps its fraction, and an
            // empty map gives 0 instead of dividing by zero.
            item->Refresh(d.allActorLevelSum > 0
                              ? progressWidthMax * d.nowGroupActorLevelSum / d.allActorLevelSum
                              : 0.f);
            break;
        }
    }
}

void GameProgressUI::OnEnable() {
    RefreshProgress();
    // Counts the second from this refresh, so the first Update does not repeat it at once.
    lastRefreshTime = GameFightActor::Now();
}

void GameProgressUI::Update() {
    const double now = GameFightActor::Now();
    if (now - lastRefreshTime < 1.0) return;
    lastRefreshTime = now;
    RefreshProgress();
}

void GameReadyAutoShowController::OnEnable() {
    StartCoroutine(OfferRating());
}

engine::Routine GameReadyAutoShowController::OfferRating() {
    co_await engine::Wait::Seconds(DelaySeconds);
    // The screen may have been hidden or this component disabled during the wait, so both are
    // checked again before a prompt appears.
    if (!gameObject().activeInHierarchy() || !enabled()) co_return;
    App& app = App::Instance();
    if (app.SystemGroup().HasSystem<RatingSystem>())
        app.GetSystem<RatingSystem>().CheckAndShowRating();
}

// ---- manager ---------------------------------------------------------------------

void GameUIManager::EnterGameReady(std::function<void()> startGameAction) {
    RefreshGameReadyUI(true);
    RefreshGameUI(false);
    // Replaces the action of the previous round, so one click starts one battle.
    if (gameReadyUI) gameReadyUI->AddStartGameAction(std::move(startGameAction));
    if (GameGuideManager::IsInited()) GameGuideManager::Instance()->Reset();
}

void GameUIManager::EnterGame() {
    RefreshGameReadyUI(false);
    RefreshGameUI(true);
}

void GameUIManager::RefreshGameUI(bool show) {
    if (gameUI) gameUI->RefreshGameUI(show);
}

void GameUIManager::RefreshGameReadyUI(bool show) {
    if (gameReadyUI) gameReadyUI->RefreshGameReadyUI(show);
}
