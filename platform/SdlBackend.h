#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// Draws frames with an SDL2 renderer (the window's GPU or SDL's software renderer).
// Images become textures the first time they are drawn and are let go when they
// have not been drawn for a while.
class SdlBackend final : public engine::RenderBackend {
public:
    explicit SdlBackend(SDL_Renderer* renderer);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void BeginFrame(const engine::FrameSetup& setup) override;
    void DrawGeometry(std::span<const engine::Vertex> vertices, std::span<const int> indices,
                      const engine::Bitmap* texture) override;
    void DrawImage(const engine::Bitmap& image, const engine::ImageDraw& draw) override;
    void EndFrame() override;

    // The layer is a target texture in the window's own pixel layout, so copying it is
    // a plain copy of memory for SDL's software renderer.
    bool CanKeepLayer() const override;
    bool BeginLayer() override;
    void EndLayer() override;
    bool DrawLayer() override;
    // The device lost its target textures (SDL_RENDER_TARGETS_RESET): made again.
    void ForgetLayer() { _layerKept = false; }

    std::size_t TextureCount() const { return _textures.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
        bool opaque = false;  // every pixel fully covers
    };
    // Null when the picture is empty or SDL refuses the texture.
    Entry* Texture(const engine::Bitmap& image);

    SDL_Renderer* _renderer;
    std::unordered_map<std::uint64_t, Entry> _textures;
    std::vector<unsigned char> _vertexBytes;  // SDL_Vertex storage, kept between frames
    std::vector<std::uint32_t> _argb;         // a picture on its way into a texture
    std::int64_t _frame = 0;
    SDL_Texture* _layer = nullptr;
    int _layerWidth = 0, _layerHeight = 0;
    bool _layerKept = false;
    bool _layerFailed = false;  // SDL refused the target texture: no layer for this renderer
    int _viewX = 0, _viewY = 0, _viewWidth = 0, _viewHeight = 0;  // this frame's view
    engine::Color _background;
};

}  // namespace platform
