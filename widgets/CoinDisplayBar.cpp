/*
 * Shows the coin balance and animates its changes. CoinDisplayBar listens to the stored balance; a
 * gain goes through CoinFlyUnit, which turns its two rectangles into points, to CoinFlyAnim, which
 * moves the icons and calls back when they are gone. Only then is the new value given to the
 * displayer; a loss, or a bar with no unit, passes it on at once. The callback also runs when the
 * flight cannot start or is cut short, so the number is not left waiting.
 */
#include "widgets/CoinDisplayBar.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "widgets/FeelHooks.h"
#include "widgets/NumberDisplayer.h"

namespace {
// Fast at first, slowing to a stop: half of the time gives about 0.87 of the way.
float CircOut(float t) {
    t = std::clamp(t, 0.f, 1.f) - 1.f;
    return std::sqrt(1.f - t * t);
}
engine::Vec2 Lerp(engine::Vec2 a, engine::Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
engine::Vec2 Centre(const engine::RectTransform* rt) {
    const engine::Rect r = rt->WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}
}  // namespace

void CoinFlyAnim::Awake() {
    _rng.InitState(engine::Engine::Get().random().Seed() ^ 0xC0145u);
}

// Subtracts the parent's corner to get a position inside it: canvas x 300 in a parent that starts
// at 100 becomes 200.
void CoinFlyAnim::Place(engine::RectTransform* rect, engine::Vec2 canvasPoint) const {
    const engine::Rect parent = _coinParent->WorldRect();
    rect->anchoredPosition = {canvasPoint.x - parent.x, canvasPoint.y - parent.y};
}

void CoinFlyAnim::Play(FlyObjType type, int num, engine::Vec2 from, engine::Vec2 to,
                       std::function<void()> onCompleted) {
    Finish();  // a burst still in the air lands at once
    objName = type == FlyObjType::Coin ? CoinFlyObjID : LifeFlyObjID;
    _onCompleted = std::move(onCompleted);
    if (!_coinParent || num <= 0) {
        Finish();
        return;
    }
    _flyFrom = from;
    _flyTo = to;
    _elapsed = 0;
    for (int i = 0; i < num; ++i) {
        engine::GameObject* go =
            engine::CreateUIObject(gameObject().world(), objName, &_coinParent->gameObject());
        auto* rect = go->GetComponent<engine::RectTransform>();
        rect->SetFixed({0, 0}, {}, {64, 64});
        auto* look = go->AddComponent<engine::Image>();
        look->sprite = type == FlyObjType::Coin ? "icon_coin" : "icon_star";
        look->raycastTarget = false;
        Place(rect, from);
        const engine::Vec2 offset{_rng.Range(-_blastRange, _blastRange),
                                  _rng.Range(-_blastRange, _blastRange)};
        _flyCoinTransform.push_back({rect, {from.x + offset.x, from.y + offset.y}});
    }
}

void CoinFlyAnim::Update() {
    if (_flyCoinTransform.empty()) return;
    _elapsed += engine::Engine::Get().time().deltaTime();
    for (std::size_t i = 0; i < _flyCoinTransform.size(); ++i) {
        const Icon& icon = _flyCoinTransform[i];
        // Each icon starts LaunchGap after the one before, so a later one can have t below zero
        // and then stays at the start point.
        const float t = _elapsed - LaunchGap * static_cast<float>(i);
        engine::Vec2 at = _flyFrom;
        if (t >= _blastDuration + PauseDuration) {
            at = Lerp(icon.blastTo, _flyTo,
                      std::min(1.f, (t - _blastDuration - PauseDuration) / _flyDuration));
        } else if (t > 0) {
            at = Lerp(_flyFrom, icon.blastTo, CircOut(t / _blastDuration));
        }
        Place(icon.rect, at);
    }
    // The last icon sets the end: with 20 icons and the default times, 0.19 + 0.5 + 0.3 + 0.5 =
    // 1.49 seconds.
    const float last = LaunchGap * static_cast<float>(_flyCoinTransform.size() - 1);
    if (_elapsed >= last + _flyDuration + PauseDuration + _blastDuration) Finish();
}

void CoinFlyAnim::Finish() {
    for (Icon& icon : _flyCoinTransform) gameObject().world().Destroy(&icon.rect->gameObject());
    _flyCoinTransform.clear();
    // Emptied before the call, so the callback runs once even if it starts another burst, whose
    // Play calls Finish again.
    if (auto done = std::exchange(_onCompleted, nullptr)) done();
}

void CoinFlyAnim::OnDisable() {
    Finish();
}

void CoinFlyUnit::Play(int num, std::function<void()> onCompleted) {
    if (!_form || !_to || !_anim || !_anim->isActiveAndEnabled()) {
        if (onCompleted) onCompleted();
        return;
    }
    _anim->Play(FlyObjType::Coin, num, Centre(_form), Centre(_to), std::move(onCompleted));
}

// At least one icon and at most MaxFlyCoins: a gain of 5 flies 5, a gain of 150 flies 20.
int CoinDisplayBar::FlyCount(int from, int to) {
    return std::max(1, std::min(to - from, MaxFlyCoins));
}

void CoinDisplayBar::OnEnable() {
    auto& coin = App::Instance().CurrencyModel().Coin;
    // Changes made while the bar was disabled did not reach Changed, so the balance is read
    // afresh.
    if (_displayer) _displayer->ShowNow(coin.Value());
    _coinSub =
        coin.OnValueChange.Add([this](const int& from, const int& to) { Changed(from, to); });
    if (_deltaText) _deltaText->gameObject().SetActive(false);
    _deltaLeft = 0;
}

void CoinDisplayBar::OnDisable() {
    if (App::HasInstance()) App::Instance().CurrencyModel().Coin.OnValueChange.Remove(_coinSub);
    _coinSub = 0;
}

void CoinDisplayBar::Changed(int from, int to) {
    if (from == to) return;
    if (_deltaText) {
        _deltaText->text = (to > from ? "+" : "") + std::to_string(to - from);
        _deltaText->color =
            to > from ? engine::Color::RGBA8(140, 230, 150) : engine::Color::RGBA8(255, 120, 110);
        _deltaText->gameObject().SetActive(true);
        _deltaLeft = deltaShowSeconds;
    }
    if (!_displayer) return;
    if (_unit && to > from) {
        // The displayer may be destroyed while the coins fly, so the callback holds it weakly and
        // captures no pointer to the bar.
        engine::Weak<IntNumberDisplayer> displayer = engine::MakeWeak(_displayer);
        _unit->Play(FlyCount(from, to), [displayer, to] {
            if (IntNumberDisplayer* d = displayer.Get()) d->SetNumber(to);
            FeelHooks::PlayCoin();
        });
    } else {
        _displayer->SetNumber(to);
    }
}

void CoinDisplayBar::Update() {
    if (_deltaLeft <= 0) return;
    _deltaLeft -= engine::Engine::Get().time().deltaTime();
    if (_deltaLeft <= 0 && _deltaText) _deltaText->gameObject().SetActive(false);
}
