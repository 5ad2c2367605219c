/*
 * Sends a tappable chest across the screen after a delay. Show stores the callback and calls Fly,
 * which waits and then starts a tween that moves the chest through Place. The flight ends on
 * arrival, on a tap, or when a level result or ready event comes in. _flightNo ties these
 * together: every ending raises it, so a delayed start that is still waiting finds its number out
 * of date and does nothing.
 */
#include "features/FlyChestAnimDialog.h"

#include <cmath>

#include "app/App.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/FlyChestSystem.h"
#include "framework/JobUtils.h"
#include "services/StaticModule.h"

namespace {

void SetShown(engine::GameObject* go, bool show) {
    if (go && go->activeSelf() != show) go->SetActive(show);
}

constexpr float BobHeight = 14.f;   // canvas units
constexpr float BobSeconds = 1.6f;  // one rise and fall
constexpr float Pi = 3.14159265f;

}  // namespace

void FlyChestAnimDialog::Show(std::function<void()> hideCallBack) {
    OnHideAction = std::move(hideCallBack);
    Activate();
    Fly();
}

void FlyChestAnimDialog::OnEnable() {
    // Hidden until the delay in Fly is over, as the dialog is active before the chest appears.
    if (flyChestObj) SetShown(&flyChestObj->gameObject(), false);
    const bool needAD = App::Instance().GetSystem<FlyChestSystem>().FlyChestNeedAD();
    for (engine::GameObject* badge : flyChestADObjs) SetShown(badge, needAD);
    if (btnFlyChest) _click = btnFlyChest->onClick.Add([this] { OnClickFlyChest(); });
    // A chest left over the ready screen or a result would pause what is not playing.
    _result =
        App::Instance().GetSystem<LevelSystem>().OnLevelResult.Add([this](bool) { EndFlight(); });
    if (GameManager::IsInited()) {
        // Remembers which manager was subscribed to, so that OnDisable removes the handler from
        // that one even if the instance has changed.
        _readyOf = engine::MakeWeak(GameManager::Instance());
        _ready = _readyOf->OnGameReady.Add([this] { EndFlight(); });
    }
}

void FlyChestAnimDialog::OnDisable() {
    if (btnFlyChest) btnFlyChest->onClick.Remove(_click);
    // Asked first because this hook also runs during teardown, when the app may be gone.
    if (App::HasInstance()) App::Instance().GetSystem<LevelSystem>().OnLevelResult.Remove(_result);
    if (GameManager* gm = _readyOf.Get()) gm->OnGameReady.Remove(_ready);
    _readyOf = nullptr;
    // Cancels a start that is still waiting: a flight numbered 3 finds 4 here and returns.
    ++_flightNo;
    _flight.Kill();
}

// False during the initial delay too, since the tween is made only when that is over.
bool FlyChestAnimDialog::Flying() const {
    return _flight.IsActive();
}

void FlyChestAnimDialog::Fly() {
    const int flight = ++_flightNo;
    // Which way it flies is the chest's own draw: the battle's stream stays untouched.
    _leftToRight = App::Instance().GetSystem<FlyChestSystem>().Rng().Range(0, 2) == 0;
    engine::Weak<FlyChestAnimDialog> self = engine::MakeWeak(this);
    JobUtils::Delay(WaitSeconds, [self, flight] {
        FlyChestAnimDialog* d = self.Get();
        if (!d || d->_flightNo != flight || !d->gameObject().activeInHierarchy()) return;
        // The chest is put at its starting point before it is shown, or it would appear for a
        // moment where the last flight left it.
        d->_t = 0;
        d->Place();
        if (d->flyChestObj) SetShown(&d->flyChestObj->gameObject(), true);
        // The tween's callbacks hold a bare pointer to the dialog, so OnDisable has to kill the
        // tween.
        d->_flight = engine::Engine::Get()
                         .tweens()
                         .To([d] { return d->_t; },
                             [d](float t) {
                                 d->_t = t;
                                 d->Place();
                             },
                             1.f, FlySeconds)
                         .SetEase(engine::Ease::Linear)
                         .SetTarget(&d->gameObject())
                         .OnComplete([d] { d->EndFlight(); });
        StaticModule::LuckyChestShow();
        App::Instance().GetSystem<FlyChestSystem>().OnFlyChestShown.Invoke();
    });
}

void FlyChestAnimDialog::Place() {
    if (!flyChestObj || !beginPoint || !endPoint) return;
    engine::Vec2 from = beginPoint->WorldRect().Center(), to = endPoint->WorldRect().Center();
    if (!_leftToRight) std::swap(from, to);
    engine::Vec2 at = engine::Vec2::Lerp(from, to, _t);
    // _t * FlySeconds is the time flown in seconds. With a period of 1.6 the offset is +14 at 0.4
    // s, 0 at 0.8 s and -14 at 1.2 s.
    at.y += BobHeight * std::sin(2 * Pi * _t * FlySeconds / BobSeconds);
    flyChestObj->anchoredPosition = at;
}

void FlyChestAnimDialog::EndFlight() {
    // Several events can end the same flight; once the dialog is inactive the later ones must not
    // call OnHideAction again.
    if (!gameObject().activeSelf()) return;
    ++_flightNo;
    _flight.Kill();
    if (OnHideAction) OnHideAction();
    Deactivate();
}

// Does not go through EndFlight, which would call OnHideAction at once. The callback is handed to
// openChestDialog instead, and called here only if none is set.
void FlyChestAnimDialog::OnClickFlyChest() {
    if (!Flying()) return;
    App::Instance().GetSystem<FlyChestSystem>().OnFlyChestTapped.Invoke();
    ++_flightNo;
    _flight.Kill();
    Deactivate();
    if (openChestDialog) {
        openChestDialog(OnHideAction);
    } else if (OnHideAction) {
        OnHideAction();
    }
}
