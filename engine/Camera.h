#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Size of the drawable area in pixels, and its density; set by the platform.
struct Screen {
    int width = 1080;
    int height = 1920;
    float dpi = 160;
    // The part no notch or rounded corner covers, in pixels from the bottom-left, as
    // phones report it; empty: all of it (a desktop window).
    Rect safeArea{};
    Rect SafeArea() const {
        return safeArea.width > 0 && safeArea.height > 0
                   ? safeArea
                   : Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    }
};

// Orthographic camera: OrthographicSize is half the visible height in map units.
// Its object's position is the centre of the view.
class Camera : public Component {
public:
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float s) { _orthographicSize = s; }
    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color c) { _background = c; }

    // Visible half-width in map units for a screen of that shape.
    float HalfWidth(const Screen& screen) const;
    Vec2 ScreenToWorld(Vec2 pixel, const Screen& screen) const;
    Vec2 WorldToScreen(Vec3 world, const Screen& screen) const;

    void OnEnable() override;
    void OnDisable() override;
    // The enabled camera made last, like an engine's main camera.
    static Camera* Main();

private:
    float _orthographicSize = 5.2f;
    Color _background = Color::RGBA8(38, 52, 40);
};

}  // namespace engine
