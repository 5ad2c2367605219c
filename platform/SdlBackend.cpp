/*
 * Draws the engine's frames with an SDL renderer. BeginFrame paints the bars and background and
 * stores the view rectangle, which the layer calls depend on; drawing follows, and EndFrame now
 * and then drops textures that have gone unused. Both draw calls get their textures from one cache
 * keyed by image id. Between BeginLayer and EndLayer drawing goes into a separate texture, which
 * DrawLayer can copy into later frames while the view keeps its size.
 */
#include "platform/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Counted in frames, not time: about ten seconds at 60 frames a second.
constexpr std::int64_t DropTextureAfterFrames = 600;

Uint8 Byte(float v) {
    // Adding a half rounds to the nearest step, so 0.5 becomes 128; the clamp keeps values such as
    // 1.2 from overflowing the byte.
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer) : _renderer(renderer) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

SdlBackend::~SdlBackend() {
    // Textures belong to their renderer, which is only borrowed, so this object must be destroyed
    // before the renderer is.
    for (auto& [id, e] : _textures) SDL_DestroyTexture(e.texture);
    if (_layer) SDL_DestroyTexture(_layer);
}

bool SdlBackend::CanKeepLayer() const {
    return !_layerFailed && SDL_RenderTargetSupported(_renderer);
}

bool SdlBackend::BeginLayer() {
    // The view size comes from BeginFrame, so before the first frame there is nothing to size a
    // layer by.
    if (_layerFailed || _viewWidth <= 0 || _viewHeight <= 0) return false;
    if (!_layer || _layerWidth != _viewWidth || _layerHeight != _viewHeight) {
        if (_layer) SDL_DestroyTexture(_layer);
        _layer = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   _viewWidth, _viewHeight);
        _layerWidth = _viewWidth;
        _layerHeight = _viewHeight;
    }
    // From here until EndLayer the old content is gone and the new is unfinished, so DrawLayer
    // must refuse it.
    _layerKept = false;
    if (!_layer || SDL_SetRenderTarget(_renderer, _layer) != 0) {
        // One refusal is final: CanKeepLayer and BeginLayer both answer false from now on, and
        // drawing goes back to the window.
        _layerFailed = true;
        SDL_SetRenderTarget(_renderer, nullptr);
        return false;
    }
    // Set after the switch, because viewport and clip apply to the current target. The layer's
    // corner stands for the view's corner, so drawing needs no other coordinates: with the view at
    // x 80, a point at x 10 lands at 90 in the window and at 10 in the layer.
    SDL_RenderSetViewport(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, Byte(_background.r), Byte(_background.g), Byte(_background.b),
                           255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

void SdlBackend::EndLayer() {
    SDL_SetRenderTarget(_renderer, nullptr);
    const SDL_Rect view{_viewX, _viewY, _viewWidth, _viewHeight};
    SDL_RenderSetViewport(_renderer, &view);
    const SDL_Rect clip{0, 0, _viewWidth, _viewHeight};
    SDL_RenderSetClipRect(_renderer, &clip);
    // Set without a check, so EndLayer may only follow a BeginLayer that returned true.
    _layerKept = true;
}

bool SdlBackend::DrawLayer() {
    // Only the size has to match. A view that merely moved can still use the layer, since the copy
    // is placed relative to the viewport.
    if (!_layerKept || _layerWidth != _viewWidth || _layerHeight != _viewHeight) return false;
    SDL_SetTextureBlendMode(_layer, SDL_BLENDMODE_NONE);
    const SDL_Rect all{0, 0, _layerWidth, _layerHeight};
    return SDL_RenderCopy(_renderer, _layer, nullptr, &all) == 0;
}

SdlBackend::Entry* SdlBackend::Texture(const engine::Bitmap& image) {
    // A cached picture is found by id alone and its pixels are not looked at again. Noting the
    // frame here is what keeps it from being dropped in EndFrame.
    if (auto it = _textures.find(image.Id()); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    const engine::PaintCanvas& px = image.Pixels();
    if (px.Empty()) return nullptr;
    const std::vector<std::uint8_t> rgba = px.ToStraightRGBA();
    _argb.resize(rgba.size() / 4);
    bool opaque = true;
    for (std::size_t i = 0; i < _argb.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        // A single pixel with alpha below 255 makes the whole picture count as not opaque, and
        // DrawImage then blends it.
        opaque = opaque && p[3] == 255;
        // Packed as one number with alpha on top: red 16, green 32, blue 48 at full alpha give
        // 0xFF102030.
        _argb[i] = static_cast<Uint32>(p[3]) << 24 | static_cast<Uint32>(p[0]) << 16 |
                   static_cast<Uint32>(p[1]) << 8 | p[2];
    }
    // ARGB is what desktop windows' surfaces hold, so SDL's software renderer blends
    // these textures with its fast same-layout loops instead of converting every pixel.
    SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, px.Width(), px.Height());
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, _argb.data(), px.Width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return &(_textures[image.Id()] = {tex, _frame, opaque});
}

void SdlBackend::BeginFrame(const engine::FrameSetup& setup) {
    ++_frame;
    SDL_RenderSetViewport(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    const SDL_Rect view{static_cast<int>(setup.view.x), static_cast<int>(setup.view.y),
                        static_cast<int>(setup.view.width), static_cast<int>(setup.view.height)};
    _viewX = view.x;
    _viewY = view.y;
    _viewWidth = view.w;
    _viewHeight = view.h;
    _background = setup.background;
    // Both fills are opaque: without blending they are plain stores.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, Byte(setup.bars.r), Byte(setup.bars.g), Byte(setup.bars.b),
                           255);
    // The bars are painted only if the view leaves part of the target uncovered. A 960 by 720 view
    // at x 160 in a 1280 by 720 target needs them; a view that fills the target skips the clear.
    if (view.x > 0 || view.y > 0 || view.w < setup.targetWidth || view.h < setup.targetHeight)
        SDL_RenderClear(_renderer);
    SDL_RenderSetViewport(_renderer, &view);
    // The clip rectangle is measured from the viewport's corner, so it starts at 0, 0 and not at
    // the view's position.
    const SDL_Rect clip{0, 0, view.w, view.h};
    SDL_RenderSetClipRect(_renderer, &clip);
    SDL_SetRenderDrawColor(_renderer, Byte(setup.background.r), Byte(setup.background.g),
                           Byte(setup.background.b), 255);
    SDL_RenderFillRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlBackend::DrawGeometry(std::span<const engine::Vertex> vertices,
                              std::span<const int> indices, const engine::Bitmap* texture) {
    if (vertices.empty() || indices.empty()) return;
    // With no picture, or one that gives no texture, the triangles are drawn in their vertex
    // colours alone.
    Entry* entry = texture ? Texture(*texture) : nullptr;
    SDL_Texture* tex = entry ? entry->texture : nullptr;
    // A picture's way of being drawn by DrawImage must not carry over.
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    // Resizing keeps the memory already held, so once the largest batch has been seen, drawing no
    // longer allocates here.
    _vertexBytes.resize(vertices.size() * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(_vertexBytes.data());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vertex& v = vertices[i];
        out[i].position = {v.position.x, v.position.y};
        out[i].color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
        // SDL refuses a whole batch over one coordinate a rounding step outside 0..1.
        out[i].tex_coord = {std::clamp(v.uv.x, 0.f, 1.f), std::clamp(v.uv.y, 0.f, 1.f)};
    }
    SDL_RenderGeometry(_renderer, tex, out, static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlBackend::DrawImage(const engine::Bitmap& image, const engine::ImageDraw& d) {
    Entry* entry = Texture(image);
    if (!entry) return;
    SDL_Texture* tex = entry->texture;
    // An opaque picture drawn upright and unfaded covers what is below it: copied, not blended.
    const bool cover = entry->opaque && d.tint.a >= 1.f && d.rotation == 0.f;
    SDL_SetTextureBlendMode(tex, cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, Byte(d.tint.r), Byte(d.tint.g), Byte(d.tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(d.tint.a));
    // SDL wants the top left corner: a centre of 100, 50 and a size of 40 by 20 give 80, 40. The
    // null centre in the call below makes it turn about the middle of this rectangle.
    const SDL_FRect dst{d.centre.x - d.size.x * 0.5f, d.centre.y - d.size.y * 0.5f, d.size.x,
                        d.size.y};
    // SDL turns clockwise; our angles turn counter-clockwise as seen on screen.
    SDL_RenderCopyExF(_renderer, tex, nullptr, &dst, -static_cast<double>(d.rotation), nullptr,
                      d.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlBackend::EndFrame() {
    // The cache is searched only at every 120th frame. A texture last drawn in frame 100 is still
    // kept at frame 600 and goes at 720, the first check more than 600 frames later.
    if (_frame % 120 != 0) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.lastUsed < _frame - DropTextureAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
