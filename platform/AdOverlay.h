#pragma once
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "platform/MaxAdScreen.h"

namespace platform {

class MaxSdk;

// Draws what the simulated ad SDK shows over the game: a full-screen ad with its
// countdown, progress and close button, and placeholders for banners and MRECs.
// Registers itself with the SDK and the scene renderer for its lifetime.
class AdOverlay final : public IMaxAdRenderer, public engine::SceneRenderer::Overlay {
public:
    AdOverlay(MaxSdk& sdk, engine::SceneRenderer& scene);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    void DrawAds(const MaxAdScreen& screen) override;
    void DrawOverlay(engine::SceneRenderer& renderer, engine::RenderBackend& backend) override;

    const MaxAdScreen& Shown() const { return _screen; }

private:
    void DrawFullscreen(const MaxAdScreen::Fullscreen& ad, engine::SceneRenderer& r,
                        engine::RenderBackend& b);
    void DrawView(const MaxAdScreen::View& view, engine::SceneRenderer& r,
                  engine::RenderBackend& b);

    engine::Weak<MaxSdk> _sdk;
    engine::SceneRenderer& _scene;
    MaxAdScreen _screen;
    engine::Vec2 _scale{1, 1};
};

}  // namespace platform
