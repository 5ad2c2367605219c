/*
 * Lays one stretched sprite along each segment of a path, reusing the pieces kept in `lines` from
 * earlier calls. Start takes the scale from the template and hides it. A drawing call hides every
 * piece, then shows one per pair of neighbouring points.
 */
#include "battle/NavPathArrow.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"
#include "framework/Log.h"

void NavPathArrow::Start() {
    if (!meshRenderer) return;
    const engine::Vec3 s = meshRenderer->transform().LocalScale();
    xscale = s.x;
    yscale = s.y;
    meshRenderer->gameObject().SetActive(false);
}

void NavPathArrow::DrawPath() {
    std::vector<engine::Vec3> path;
    for (auto* p : points) {
        // A null point is skipped, so its two neighbours are joined directly.
        if (p) path.push_back(p->transform().Position());
    }
    DrawPath(path);
}

void NavPathArrow::DrawPath(const std::vector<engine::Vec3>& path) {
    HidePath();
    // Writing i + 1 on the left keeps an empty path from wrapping below zero.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) DrawLine(path[i], path[i + 1], i);
}

void NavPathArrow::DrawLine(engine::Vec3 start, engine::Vec3 end, std::size_t index) {
    Tessel::Log::Info(gameObject().Name());
    // Pieces stay in the list, so a later, shorter path leaves the extra ones hidden.
    while (lines.size() <= index) {
        engine::GameObject* piece =
            world().CreateGameObject("Arrow" + std::to_string(lines.size()), &gameObject(), false);
        auto* sprite = piece->AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite(meshRenderer ? meshRenderer->Sprite() : "nav_arrow");
        lines.push_back(piece);
    }
    engine::GameObject* piece = lines[index];
    const float length = engine::Vec3::Distance(start, end);
    piece->transform().SetLocalScale({xscale, length, 1});
    piece->transform().SetPosition((start + end) * 0.5f);
    // The piece's length runs along its y axis; turn it to face the end point.
    const float angle = std::atan2(end.y - start.y, end.x - start.x) * engine::Rad2Deg - 90.f;
    // A segment pointing straight up gives 90 - 90 = 0, one pointing right -90.
    piece->transform().SetRotation(angle);
    if (auto* sprite = piece->GetComponent<engine::SpriteRenderer>())
        sprite->SetTiling({1, length * yscale});
    piece->SetActive(true);
}

void NavPathArrow::HidePath() {
    for (auto* l : lines) {
        if (l) l->SetActive(false);
    }
}
