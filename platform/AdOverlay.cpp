/*
 * Paints simulated ads over the scene. The object registers with both the ad SDK and the scene
 * renderer: DrawAds only stores the ad state, and DrawOverlay later paints whatever was stored
 * last. Areas arrive in screen coordinates and are scaled to the view before anything is laid out
 * in them.
 */
#include "platform/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/MaxSdk.h"

namespace platform {

namespace {

using engine::Color;
using engine::Rect;

Rect Scaled(const Rect& r, engine::Vec2 k) {
    return {r.x * k.x, r.y * k.y, r.width * k.x, r.height * k.y};
}

}  // namespace

AdOverlay::AdOverlay(MaxSdk& sdk, engine::SceneRenderer& scene)
    : _sdk(engine::MakeWeak(&sdk)), _scene(scene) {
    sdk.SetRenderer(this);
    _scene.AddOverlay(this);
}

AdOverlay::~AdOverlay() {
    // The scene is used directly and so must outlive this object. The SDK is held weakly and may
    // already be gone, in which case there is no renderer to clear.
    _scene.RemoveOverlay(this);
    if (MaxSdk* sdk = _sdk.Get()) sdk->SetRenderer(nullptr);
}

void AdOverlay::DrawAds(const MaxAdScreen& screen) {
    // Kept as a copy, so the same ads are painted again in each frame until the next call replaces
    // them.
    _screen = screen;
}

void AdOverlay::DrawOverlay(engine::SceneRenderer& renderer, engine::RenderBackend& backend) {
    // Taken anew at each draw, before the helpers that use it, so a changed view size is followed.
    _scale = renderer.ScreenToView();
    for (const MaxAdScreen::View& v : _screen.views) DrawView(v, renderer, backend);
    // Last, so that it covers the banners and MRECs.
    if (_screen.fullscreen) DrawFullscreen(*_screen.fullscreen, renderer, backend);
}

void AdOverlay::DrawView(const MaxAdScreen::View& view, engine::SceneRenderer& r,
                         engine::RenderBackend& b) {
    const Rect area = Scaled(view.area, _scale);
    // A transparent background shows the creative alone: a dark strip stands in for it.
    const Color ground = view.background.a > 0 ? view.background : Color::RGBA8(12, 14, 20, 170);
    r.FillRoundedRect(b, area, 0, ground);
    r.FillRoundedRect(b, {area.x, area.y, area.width, 1.5f}, 0, Color::RGBA8(230, 232, 236, 160));
    const bool banner = view.format == MaxAdFormat::Banner;
    // A banner 50 high gets text of 21; an MREC 250 high would get 30 and is capped at 28.
    const float line = std::min(area.height * (banner ? 0.42f : 0.12f), 28.f);
    r.DrawLabel(b, banner ? "Banner ad (simulated)" : "MREC ad (simulated)", area.Center(), line,
                {1, 1, 1, 0.9f});
}

void AdOverlay::DrawFullscreen(const MaxAdScreen::Fullscreen& ad, engine::SceneRenderer& r,
                               engine::RenderBackend& b) {
    const Rect area = Scaled(ad.area, _scale);
    const bool rewarded = ad.format == MaxAdFormat::Rewarded;
    r.FillRoundedRect(b, area, 0, Color::RGBA8(8, 10, 18));
    // The "video": a card with a play mark, as a real SDK plays its creative here.
    const float u = std::min(area.width, area.height);
    const Rect card{area.x + area.width * 0.08f, area.y + area.height * 0.24f, area.width * 0.84f,
                    area.height * 0.4f};
    r.FillRoundedRect(b, card, u * 0.05f,
                      rewarded ? Color::RGBA8(118, 52, 170) : Color::RGBA8(26, 120, 140));
    const float play = std::min(card.width, card.height) * 0.36f;
    // Raised by 8% of the card's height to leave room for the label near its foot.
    r.DrawSpriteRect(
        b, "icon_video",
        {card.Center().x - play / 2, card.Center().y - play / 2 - card.height * 0.08f, play, play});
    r.DrawLabel(b, rewarded ? "Rewarded video" : "Interstitial ad",
                {card.Center().x, card.y + card.height * 0.86f}, u * 0.07f, {1, 1, 1, 1});
    r.DrawLabel(b, "Simulated ad" + (ad.placement.empty() ? std::string() : " - " + ad.placement),
                {area.Center().x, card.y - u * 0.06f}, u * 0.045f, {0.75f, 0.78f, 0.85f, 1});

    // How far the ad has run, and what closing it now means.
    const float run =
        ad.duration > 0 ? std::clamp(1.f - ad.secondsLeft / ad.duration, 0.f, 1.f) : 1.f;
    // With a duration of 30 and 12 seconds left, `run` is 1 - 0.4 = 0.6. An ad without a duration
    // shows a full bar.
    const Rect bar{card.x, card.y + card.height + u * 0.06f, card.width, u * 0.025f};
    r.FillRoundedRect(b, bar, bar.height / 2, Color::RGBA8(60, 64, 80));
    // Never narrower than it is high, so the rounded ends keep their shape at the start.
    r.FillRoundedRect(b, {bar.x, bar.y, std::max(bar.height, bar.width * run), bar.height},
                      bar.height / 2, Color::RGBA8(255, 205, 60));
    // Rounded up, so 0.2 seconds still reads as 1 and 0 appears only when the time is up.
    const int left = static_cast<int>(std::ceil(ad.secondsLeft));
    std::string status;
    // The rewarded text goes by the earned flag, not by the countdown.
    if (rewarded) {
        status = ad.rewardEarned ? "Reward earned - close the video"
                                 : "Reward in " + std::to_string(left) + " s";
    } else {
        status = left > 0 ? "Ad ends in " + std::to_string(left) + " s" : "Ad finished";
    }
    r.DrawLabel(b, status, {area.Center().x, bar.y + u * 0.1f}, u * 0.06f, {1, 1, 1, 1});

    if (ad.closable) {
        // The area comes with the ad state rather than from the layout here, so the drawn button
        // matches the one reported.
        const Rect close = Scaled(ad.closeButton, _scale);
        r.FillRoundedRect(b, close, close.width / 2, Color::RGBA8(235, 238, 245));
        r.DrawLabel(b, "\u00D7", close.Center(), close.height * 0.8f, Color::RGBA8(20, 22, 30),
                    true);
    }
}

}  // namespace platform
