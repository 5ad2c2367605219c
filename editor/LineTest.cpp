/*
 * Draws a segment from where mouse button 0 was pressed to the pointer, in world coordinates, for
 * as long as the button is held.
 */
#include "editor/LineTest.h"

#include "battle/LineRender.h"
#include "engine/Camera.h"
#include "engine/Engine.h"

void LineTest::Update() {
    auto& eng = engine::Engine::Get();
    if (!gameCamera || !lineRender) return;
    const engine::Vec2 p = gameCamera->ScreenToWorld(eng.input().mousePosition(), eng.screen());
    const engine::Vec3 now{p.x, p.y, 0};
    if (eng.input().GetMouseButtonDown(0)) beginPos = now;
    if (eng.input().GetMouseButtonUp(0)) beginPos = {};
    // A zero beginPos means no drag, so a button still held after OnDisable draws nothing until
    // pressed again.
    const bool origin = beginPos.x == 0 && beginPos.y == 0 && beginPos.z == 0;
    if (eng.input().GetMouseButton(0) && !origin) {
        lineRender->SetPositions(beginPos, now);
    } else {
        lineRender->Clear();
    }
}

void LineTest::OnDisable() {
    if (lineRender) lineRender->Clear();
    beginPos = {};
}
