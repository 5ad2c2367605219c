/*
 * Runs the two dialogs that end a battle: one pays coins and moves on, the other retries the
 * level. In both, a click either goes on directly or first asks for a rewarded video, whose
 * callback gives the extra and sets showRewardAD so that the interstitial is skipped. Control
 * returns to the battle through GameManager's GameReady. The delayed and ad callbacks hold weak
 * pointers, since the dialog may be gone when they run.
 */
#include "screens/ResultDialogs.h"

#include "app/App.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/PropSystem.h"
#include "framework/JobUtils.h"
#include "framework/StringFormat.h"
#include "services/AdCalls.h"
#include "widgets/AudioClipHelper.h"

namespace {
void Show(engine::Button* b, bool on) {
    if (b && b->gameObject().activeSelf() != on) b->gameObject().SetActive(on);
}
}  // namespace

void WinDialog::PayWinCoins(int coins) {
    auto& coin = App::Instance().CurrencyModel().Coin;
    coin.SetValue(coin.Value() + coins);  // the coin bar counts them in, with the coin sound
}

// Pays once per opening: the next-level click, the video and KeepUnpaidCoins all come through
// here, and the first one wins. OnEnable clears the flag.
void WinDialog::Pay(int coins) {
    if (_coinsPaid) return;
    _coinsPaid = true;
    PayWinCoins(coins);
}

// _coinsPaid is also false before the first opening, so the active check keeps a dialog that is
// not open from paying.
void WinDialog::KeepUnpaidCoins() {
    if (gameObject().activeSelf()) Pay(GetWinCoinCount());
}

// Stored level 5 gives 50, levels 6 and 10 give 60, level 11 gives 70.
int WinDialog::GetWinCoinCount() {
    const int level = App::Instance().GetSystem<LevelSystem>().LevelID().Value();
    if (level < 6) return 50;
    if (level <= 10) return 60;
    return 70;
}

void WinDialog::OnEnable() {
    showRewardAD = false;
    _coinsPaid = false;
    if (textCoin) textCoin->text = std::to_string(GetWinCoinCount());
    Show(btnAD, true);
    Show(btnNextLevel, false);
    engine::Weak<WinDialog> self = engine::MakeWeak(this);
    JobUtils::Delay(NextButtonDelay, [self] {
        if (self) Show(self->btnNextLevel, true);
    });
    if (btnNextLevel) _next = btnNextLevel->onClick.Add([this] { OnClickNextLevel(); });
    if (btnAD) _ad = btnAD->onClick.Add([this] { OnClickAD(); });
}

// The handlers hold a raw this, and OnEnable adds new ones at each opening; left in place, one
// click after a reopen would run them twice.
void WinDialog::OnDisable() {
    if (btnNextLevel) btnNextLevel->onClick.Remove(_next);
    if (btnAD) btnAD->onClick.Remove(_ad);
}

void WinDialog::OnClickNextLevel() {
    Pay(GetWinCoinCount());
    EnterNextLevel();
}

void WinDialog::OnClickAD() {
    engine::Weak<WinDialog> self = engine::MakeWeak(this);
    AdCalls::ShowRewarded("WinDouble", [self](bool ok) {
        WinDialog* d = self.Get();
        if (!ok || !d) return;
        d->showRewardAD = true;
        // At stored level 5 this is 3 * 50 = 150, paid instead of the plain 50 and not on top of
        // it.
        const int reward = 3 * GetWinCoinCount();
        if (d->textCoin) d->textCoin->text = StringFormat("{0}", reward);
        d->Pay(reward);
        d->EnterNextLevel();
    });
}

void WinDialog::EnterNextLevel() {
    Show(btnAD, false);
    Show(btnNextLevel, false);
    engine::Weak<WinDialog> self = engine::MakeWeak(this);
    JobUtils::Delay(LeaveDelay, [self] {
        WinDialog* d = self.Get();
        if (!d) return;
        if (!d->showRewardAD) AdCalls::ShowInterstitial("NextLevel");
        if (GameManager::IsInited()) GameManager::Instance()->GameReady();
        d->Deactivate();
    });
}

void FailDialog::OnEnable() {
    showRewardAD = false;
    if (btnRestart) _restart = btnRestart->onClick.Add([this] { OnClickRestart(); });
    if (btnAD) _ad = btnAD->onClick.Add([this] { OnClickAD(); });
}

void FailDialog::OnDisable() {
    if (btnRestart) btnRestart->onClick.Remove(_restart);
    if (btnAD) btnAD->onClick.Remove(_ad);
}

// Both ways to retry end here. showRewardAD must be set before the call, as OnClickAD does, or an
// interstitial follows the rewarded video.
void FailDialog::HandleRestartLevel() {
    if (GameManager::IsInited()) GameManager::Instance()->GameReady();
    Deactivate();
    if (!showRewardAD) AdCalls::ShowInterstitial("FailRestart");
}

void FailDialog::OnClickAD() {
    engine::Weak<FailDialog> self = engine::MakeWeak(this);
    AdCalls::ShowRewarded("Fail", [self](bool ok) {
        FailDialog* d = self.Get();
        if (!ok || !d) return;
        d->showRewardAD = true;
        // Added before HandleRestartLevel, so the prop is handed over before GameReady runs.
        App::Instance().GetSystem<PropSystem>().AddProp(102, 1);
        d->HandleRestartLevel();
    });
}
