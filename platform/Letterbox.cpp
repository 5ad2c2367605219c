/*
 * Fits the game view into a window, maps pointer positions into that view and reads window sizes
 * from text.
 */
#include "platform/Letterbox.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

engine::Rect GameViewRect(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float vw = w, vh = h;
    // At 2000x900 the view is 1600 wide and starts at x = 200; at 400x1000 it is 889 high and
    // starts at y = 55.
    if (w / h > WidestAspect) {
        vw = std::round(h * WidestAspect);
    } else if (w / h < NarrowestAspect) {
        vh = std::round(w / NarrowestAspect);
    }
    return {std::floor((w - vw) / 2), std::floor((h - vh) / 2), vw, vh};
}

engine::Vec2 WindowToView(engine::Vec2 point, engine::Vec2 pixelsPerPoint,
                          const engine::Rect& view) {
    return {point.x * pixelsPerPoint.x - view.x, point.y * pixelsPerPoint.y - view.y};
}

bool ParseWindowSize(const char* text, int& width, int& height) {
    if (!text) return false;
    const char* x = std::strpbrk(text, "xX");
    if (!x || x == text) return false;
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    // The first number must end exactly at the separator, so "54ax960" is refused.
    if (end != x) return false;
    const long h = std::strtol(x + 1, &end, 10);
    if (end == x + 1 || *end != '\0') return false;
    // The outputs are written only after this check, so a refused text leaves them unchanged.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace platform
