#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}
class LineRender;

// Tries the line renderer by hand: press on the map and drag to draw a segment.
class LineTest : public engine::Component {
public:
    LineRender* lineRender = nullptr;
    engine::Camera* gameCamera = nullptr;
    engine::Vec3 beginPos;

    void Update() override;
    void OnDisable() override;
};
