/*
 * Provides a renderer that draws into memory instead of a window, and reads the result back as a
 * canvas. Open creates the surface and then the renderer on top of it, and the object owns both.
 */
#include "platform/SoftwareTarget.h"

#include <SDL.h>

#include <vector>

namespace platform {

std::unique_ptr<SoftwareTarget> SoftwareTarget::Open(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // X11 and Wayland windows hand the software renderer 32-bit pixels without alpha.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SoftwareTarget>(new SoftwareTarget(surface, renderer, width, height));
}

SoftwareTarget::~SoftwareTarget() {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

engine::PaintCanvas SoftwareTarget::ReadFrame() const {
    engine::PaintCanvas out(_width, _height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(_width) *
                                   static_cast<std::size_t>(_height) * 4);
    // Without a rectangle SDL reads the current viewport, so a view left by drawing would cut the
    // picture. The reset stays in force afterwards.
    SDL_RenderSetViewport(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) !=
        0)
        return out;
    auto px = out.Pixels();
    // The surface has no alpha, so each pixel is set to fully opaque. Pixel 1 takes bytes 4 to 6.
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], 255};
    return out;
}

}  // namespace platform
