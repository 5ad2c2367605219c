#pragma once
#include "engine/Component.h"

namespace engine {
class Camera;
}

// Fits the battle camera to the screen's shape so that the map fills the width.
class GameCameraController : public engine::Component {
public:
    engine::Camera* gameCamera = nullptr;
    float basicSize = 5.2f;

    static constexpr float MinSize = 5.0f;
    static constexpr float MaxSize = 6.3f;

    void OnEnable() override;
    // Fits again when the window changes shape.
    void LateUpdate() override;
    // The size for a screen of that many pixels, before clamping.
    static float TargetSize(float basicSize, int width, int height);

private:
    void Fit();
    int _fittedWidth = 0, _fittedHeight = 0;
};
