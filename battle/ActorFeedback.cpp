/*
 * Runs two countdowns that Hit and Captured start and Update drains, showing each picture while
 * its time lasts. A repeated call restarts the countdown.
 */
#include "battle/ActorFeedback.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {
void Show(engine::SpriteRenderer* r, bool on) {
    if (r && r->gameObject().activeSelf() != on) r->gameObject().SetActive(on);
}
}  // namespace

void ActorFeedback::Hit() {
    _flashLeft = FlashSeconds;
    Show(hitFlash, true);
}

void ActorFeedback::Captured() {
    _burstLeft = BurstSeconds;
    Show(captureBurst, true);
}

void ActorFeedback::Update() {
    const float dt = engine::Engine::Get().time().deltaTime();
    if (_flashLeft > 0) {
        _flashLeft -= dt;
        if (hitFlash) {
            engine::Color c = hitFlash->color();
            // Fades from 0.8 to 0: with 0.06 of 0.12 seconds left, alpha is 0.4.
            c.a = std::clamp(_flashLeft / FlashSeconds, 0.f, 1.f) * 0.8f;
            hitFlash->SetColor(c);
        }
        if (_flashLeft <= 0) Show(hitFlash, false);
    }
    if (_burstLeft > 0) {
        _burstLeft -= dt;
        if (captureBurst) {
            // t runs from 0 to 1; halfway through, the scale is 1.3 and the alpha 0.5.
            const float t = 1.f - std::max(0.f, _burstLeft) / BurstSeconds;
            const float s = 0.6f + 1.4f * t;
            captureBurst->transform().SetLocalScale({s, s, 1});
            engine::Color c = captureBurst->color();
            c.a = 1.f - t;
            captureBurst->SetColor(c);
        }
        if (_burstLeft <= 0) Show(captureBurst, false);
    }
}

// Update clears the pictures only while a countdown runs, so they are hidden here along with the
// reset.
void ActorFeedback::OnDisable() {
    _flashLeft = _burstLeft = 0;
    Show(hitFlash, false);
    Show(captureBurst, false);
}
