/*
 * Maps between screen pixels and map units for an orthographic view, and picks the main camera
 * from a list the world holds. A camera joins the end of that list when enabled and leaves it when
 * disabled, so Main returns the one enabled last, not the one created last.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {
std::vector<Weak<Camera>>& Cameras(World& world) {
    return world.Cameras();
}
}  // namespace

float Camera::HalfWidth(const Screen& screen) const {
    return screen.height > 0 ? _orthographicSize * static_cast<float>(screen.width) /
                                   static_cast<float>(screen.height)
                             : 0.f;
}

// With size 5.2 on 1080x1920 the half-width is 2.925, so a camera at the origin maps pixel (0, 0)
// to (-2.925, 5.2). A screen side of zero counts as the middle, which avoids dividing by zero.
Vec2 Camera::ScreenToWorld(Vec2 pixel, const Screen& screen) const {
    const Vec3 c = transform().Position();
    const float hw = HalfWidth(screen), hh = _orthographicSize;
    const float nx = screen.width > 0 ? pixel.x / static_cast<float>(screen.width) : 0.5f;
    const float ny = screen.height > 0 ? pixel.y / static_cast<float>(screen.height) : 0.5f;
    // Screen y grows downwards, world y upwards.
    return {c.x - hw + 2 * hw * nx, c.y + hh - 2 * hh * ny};
}

Vec2 Camera::WorldToScreen(Vec3 world, const Screen& screen) const {
    const Vec3 c = transform().Position();
    const float hw = HalfWidth(screen), hh = _orthographicSize;
    const float nx = hw > 0 ? (world.x - (c.x - hw)) / (2 * hw) : 0.5f;
    const float ny = hh > 0 ? ((c.y + hh) - world.y) / (2 * hh) : 0.5f;
    return {nx * static_cast<float>(screen.width), ny * static_cast<float>(screen.height)};
}

void Camera::OnEnable() {
    Cameras(world()).push_back(MakeWeak(this));
}

void Camera::OnDisable() {
    // Removes entries whose camera is gone along with this one.
    std::erase_if(Cameras(world()),
                  [this](const Weak<Camera>& w) { return !w || w.Get() == this; });
}

Camera* Camera::Main() {
    auto* eng = Engine::TryGet();
    if (!eng) return nullptr;
    auto& cams = Cameras(eng->world());
    // Dead entries must go first, or back() could yield null while a live camera is still listed.
    std::erase_if(cams, [](const Weak<Camera>& w) { return !w; });
    return cams.empty() ? nullptr : cams.back().Get();
}

}  // namespace engine
