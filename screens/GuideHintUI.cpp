/*
 * Fades the guide's hint in and chooses its place anew in each LateUpdate, from the hand's height
 * and the bottom of the notice strip.
 */
#include "screens/GuideHintUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/NoticeBoard.h"

#include <algorithm>

void GuideHintUI::OnEnable() {
    if (!_notices) _notices = engine::MakeWeak(world().FindObjectOfType<NoticeStrip>(true));
    // Places the bubble now, so it does not begin its fade at an old position.
    LateUpdate();
    if (!group) return;
    group->alpha = 0;
    engine::Engine::Get().tweens().Fade(*group, 1.f, FadeSeconds).SetTarget(&gameObject());
}

void GuideHintUI::LateUpdate() {
    if (!panel) return;
    bool bottom = false;
    if (hand && hand->gameObject().activeInHierarchy()) {
        const engine::Canvas* canvas = hand->GetCanvas();
        const float height = canvas ? canvas->CanvasRect().height : 1920.f;
        bottom = hand->anchoredPosition.y > height * handHighShare;
    }
    Place(bottom);
}

void GuideHintUI::Place(bool bottom) {
    _atBottom = bottom;
    if (bottom) {
        panel->anchorMin = panel->anchorMax = {0.5f, 0};
        panel->pivot = {0.5f, 0};
        panel->anchoredPosition = {0, bottomY};
    } else {
        panel->anchorMin = panel->anchorMax = {0.5f, 1};
        panel->pivot = {0.5f, 1};
        const float notice = _notices ? _notices->Bottom() : 0;
        // Offsets are negative downwards, so min picks the lower place. With topY -150 and a gap
        // of 12, a notice ending at 200 gives -212, while one ending at 100 leaves -150.
        panel->anchoredPosition = {0, notice > 0 ? std::min(topY, -(notice + noticeGap)) : topY};
    }
}
