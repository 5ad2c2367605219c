/*
 * Passes a line's ends, material and colour to the engine's line renderer, doing nothing when
 * there is none. Delete decides whether the drawing is kept for reuse or destroyed.
 */
#include "battle/LineRender.h"

#include "battle/LineController.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"

void LineRender::Awake() {
    if (!lineRenderer) lineRenderer = gameObject().GetComponent<engine::LineRenderer>();
    if (lineRenderer) lineRenderer->SetWidths(0.2f, 0.2f);
    SetColor({1, 1, 1, 1});
}

void LineRender::SetPositions(engine::Vec3 beginPoint, engine::Vec3 endPoint) {
    if (!lineRenderer) return;
    lineRenderer->SetPositions(beginPoint, endPoint);
    lineRenderer->SetTextureScale(
        {engine::Vec3::Distance(beginPoint, endPoint) * TilingPerUnit, 1});
}

void LineRender::SetPositions(const std::vector<engine::Vec3>& points) {
    if (lineRenderer) lineRenderer->SetPositions(points);
}

// A type with no entry in lineMaterialDatas keeps the present material.
void LineRender::SetMaterial(LineMaterialType materialType) {
    if (!lineRenderer) return;
    for (auto& m : lineMaterialDatas) {
        if (m.type == materialType) {
            lineRenderer->SetMaterial(m.material);
            return;
        }
    }
}

void LineRender::SetColor(engine::Color v) {
    if (!lineRenderer) return;
    // The caller's alpha is replaced by 0.8.
    const engine::Color c{v.r, v.g, v.b, 0.8f};
    lineRenderer->SetColors(c, c);
    lineRenderer->SetMaterialColor(c);
}

void LineRender::Clear() {
    if (lineRenderer) lineRenderer->Clear();
}

void LineRender::Delete() {
    // Without a living controller there is nowhere to return to, so the whole object is destroyed.
    if (recycled && LineController::IsInited()) {
        LineController::Instance()->RecycleLine(*this);
        return;
    }
    world().Destroy(&gameObject());
}
