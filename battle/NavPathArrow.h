#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

// Tester aid: draws arrow pieces along a path of nodes. No game code uses it.
class NavPathArrow : public engine::Component {
public:
    engine::SpriteRenderer* meshRenderer = nullptr;  // the arrow piece to copy
    std::vector<engine::GameObject*> points;
    std::vector<engine::GameObject*> lines;  // pieces made so far
    float xscale = 1, yscale = 1;

    void Start() override;
    void DrawPath();
    void DrawPath(const std::vector<engine::Vec3>& path);
    void DrawLine(engine::Vec3 start, engine::Vec3 end, std::size_t index);
    void HidePath();
};
