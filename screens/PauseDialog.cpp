/*
 * Pauses a running battle for as long as the dialog is up. OpenOverBattle decides whether it may
 * open, OnEnable pauses and subscribes the buttons, and OnDisable undoes both, so the buttons that
 * close it need not resume the battle themselves.
 */
#include "screens/PauseDialog.h"

#include "battle/GameManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "screens/SettingDialog.h"
#include "services/AdCalls.h"

using Veyloft::Dialog::DialogManager;

bool PauseDialog::OpenOverBattle() {
    if (!GameManager::IsInited() || !DialogManager::IsInited()) return false;
    if (GameManager::Instance()->NowGameState() != GameState::Play) return false;
    // Over another dialog (a result, the chest) the battle is not the player's to pause.
    if (DialogManager::Instance()->HaveActiveDialog()) return false;
    auto* d = DialogManager::Instance()->GetDialog<PauseDialog>();
    if (!d) return false;
    d->Activate();
    return true;
}

void PauseDialog::OnEnable() {
    // Remembers whether this dialog did the pausing. A battle that was not in Play is neither
    // paused here nor continued later.
    _pausedBattle =
        GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
    if (_pausedBattle) GameManager::Instance()->Pause();
    if (_btnResume) _resume = _btnResume->onClick.Add([this] { Deactivate(); });
    if (_btnRestart)
        _restart = _btnRestart->onClick.Add([this] {
            // The dialog closes before the game goes back to ready, so the new round does not
            // start under it. Nothing after this line uses the dialog.
            Deactivate();
            if (!GameManager::IsInited() || GameManager::Instance()->IsDecided()) return;
            GameManager::Instance()->GameReady();
            AdCalls::ShowInterstitial("Restart");
        });
    if (_btnSetting)
        _setting = _btnSetting->onClick.Add([] {
            if (auto* s = DialogManager::Instance()->GetDialog<SettingDialog>()) s->Show();
        });
    if (_btnQuit) _quit = _btnQuit->onClick.Add([] { engine::Engine::Get().RequestQuit(); });
}

// Continue is called only from the Pause state, so a battle that has moved on to another state
// meanwhile is left as it is.
void PauseDialog::OnDisable() {
    if (_btnResume) _btnResume->onClick.Remove(_resume);
    if (_btnRestart) _btnRestart->onClick.Remove(_restart);
    if (_btnSetting) _btnSetting->onClick.Remove(_setting);
    if (_btnQuit) _btnQuit->onClick.Remove(_quit);
    // However it closes, the battle it paused goes on.
    if (_pausedBattle && GameManager::IsInited() &&
        GameManager::Instance()->NowGameState() == GameState::Pause)
        GameManager::Instance()->Continue();
    _pausedBattle = false;
}
