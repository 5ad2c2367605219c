/*
 * Draws a building's power label and slot markers from its data, and shakes them on request.
 * Refresh compares its inputs with the last ones shown and works only on a difference, while
 * Update moves nothing but this object's own local position during a cue. The two are independent,
 * so a refresh does not interrupt a shake.
 */
#include "battle/ActorLevelPoint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/ActorConfig.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

void ActorLevelPoint::Refresh(const ActorData* actorData, int lineCount) {
    if (!actorData) return;
    const Shown inputs{actorData, actorData->actorType, actorData->level, actorData->levelMax,
                       lineCount};
    // Anything new that affects the picture must join Shown, or a change in it alone stops here
    // and is not drawn.
    if (inputs == _shown) return;
    _shown = inputs;
    if (gameObject().activeSelf() != !actorData->IsBarrier())
        gameObject().SetActive(!actorData->IsBarrier());
    if (textLevel) {
        const bool max = actorData->level >= actorData->levelMax;
        // Written only on change: the label is refreshed every frame.
        std::string text = max ? "MAX" : std::to_string(actorData->level);
        if (textLevel->Text() != text) textLevel->SetText(std::move(text));
        textLevel->SetColor(max ? MaxColor : engine::Color{1, 1, 1, 1});
    }
    const int points = actorData->GetPointCount();
    if (levelPointTran) {
        levelPointTran->transform().SetLocalPosition(
            ActorConfig::Instance().GetBuildingLevelInfoPos(actorData->actorType, points));
    }
    if (pointObj) {
        const bool show = actorData->HasPoint();
        if (pointObj->activeSelf() != show) pointObj->SetActive(show);
        if (!show) return;
    } else if (!actorData->HasPoint()) {
        return;
    }
    int lit = 0;
    for (std::size_t i = 0; i < pointWhites.size(); ++i) {
        const int idx = static_cast<int>(i);
        if (i < pointGrays.size() && pointGrays[i]) {
            // Used slots are counted from the high end: with 3 slots and 1 line only index 2 turns
            // gray, with 2 lines indices 1 and 2.
            const bool gray = idx >= points - lineCount;
            if (pointGrays[i]->activeSelf() != gray) pointGrays[i]->SetActive(gray);
        }
        const bool white = idx < points;
        if (pointWhites[i] && pointWhites[i]->activeSelf() != white)
            pointWhites[i]->SetActive(white);
        lit += white;
    }
    if (lit <= 0) return;
    // The layout is chosen by the markers really lit, which is fewer than the slots if the
    // building has fewer white markers.
    for (auto& posData : pointPosDatas) {
        if (posData.pointCount != lit) continue;
        for (int i = 0; i < lit && i < static_cast<int>(posData.pointPoss.size()); ++i) {
            if (pointWhites[static_cast<std::size_t>(i)])
                pointWhites[static_cast<std::size_t>(i)]->transform().SetLocalPosition(
                    posData.pointPoss[static_cast<std::size_t>(i)]);
        }
        break;
    }
}

void ActorLevelPoint::CueNoFreeLine() {
    _cueLeft = CueSeconds;
}

// Only the look moves: the building, its collider and its troops stay where they are.
void ActorLevelPoint::Update() {
    if (_cueLeft <= 0) return;
    _cueLeft -= engine::Engine::Get().time().unscaledDeltaTime();
    const float t = CueSeconds - std::max(0.f, _cueLeft);
    // The swing shrinks in step with the time left, and the last frame sets exactly 0 so the label
    // ends at rest. Unscaled time keeps the shake running when game time is slowed or stopped.
    const float x = _cueLeft > 0 ? 0.06f * std::sin(t * 50.f) * (_cueLeft / CueSeconds) : 0.f;
    transform().SetLocalPosition({x, 0, 0});
}
