#pragma once
#include <memory>

#include "engine/PaintCanvas.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

// SDL's software renderer drawing into memory, in the pixel format a desktop
// window's surface has: frames come out as the window's software renderer would
// draw them, with no display (benchmarks and tests of the SDL backend).
class SoftwareTarget {
public:
    // Null when SDL cannot make the surface or the renderer.
    static std::unique_ptr<SoftwareTarget> Open(int width, int height);
    ~SoftwareTarget();
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Renderer* renderer() const { return _renderer; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // The drawn picture, opaque.
    engine::PaintCanvas ReadFrame() const;

private:
    SoftwareTarget(SDL_Surface* surface, SDL_Renderer* renderer, int width, int height)
        : _surface(surface), _renderer(renderer), _width(width), _height(height) {}

    SDL_Surface* _surface;
    SDL_Renderer* _renderer;
    int _width, _height;
};

}  // namespace platform
