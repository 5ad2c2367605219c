/*
 * Eases a control's scale towards its pressed or resting size each frame, on unscaled time, and
 * resets it when disabled.
 */
#include "widgets/ButtonFeel.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"

void ButtonPressScale::LateUpdate() {
    engine::Selectable* s = target;
    if (!s) {
        if (world().StructureVersion() != _ownAt) {
            _own = gameObject().GetComponent<engine::Selectable>();
            _ownAt = world().StructureVersion();
        }
        s = _own;
    }
    const float want = s && s->IsPressed() && s->IsInteractable() ? pressedScale : 1.f;
    // Capped at 1 so a long frame cannot overshoot. At speed 14 and 1/60 s it is about 0.23, so a
    // press first moves 1 to about 0.98.
    const float k = std::min(1.f, speed * engine::Engine::Get().time().unscaledDeltaTime());
    _scale += (want - _scale) * k;
    if (std::abs(_scale - want) < 0.002f) _scale = want;
    transform().SetLocalScale({_scale, _scale, 1});
}

void ButtonPressScale::OnDisable() {
    _scale = 1;
    transform().SetLocalScale({1, 1, 1});
}
