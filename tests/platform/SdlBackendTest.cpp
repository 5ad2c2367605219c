// The SDL backend on SDL's software renderer against the off-screen backend: the same
// calls must give the same picture, whichever way SDL is told to put the pixels down.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "platform/SdlBackend.h"
#include "platform/SoftwareTarget.h"

namespace {

using engine::Color;
using engine::Vec2;

engine::BitmapPtr Square(int size, Color c) {
    engine::PaintCanvas canvas(size, size);
    canvas.Clear(c);
    return std::make_shared<engine::Bitmap>(std::move(canvas));
}

int Distance(engine::Pixel a, engine::Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class SdlBackendTest : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 48;
    void SetUp() override {
        target = platform::SoftwareTarget::Open(W, H);
        ASSERT_TRUE(target) << SDL_GetError();
        sdl = std::make_unique<platform::SdlBackend>(target->renderer());
        setup.targetWidth = W;
        setup.targetHeight = H;
        setup.view = {8, 0, 48, 48};  // bars at both sides
        setup.bars = {1, 0, 0, 1};
        setup.background = {0, 0, 1, 1};
    }
    // Both backends draw a frame; `draw` is called with each.
    template <class F>
    void Frame(F&& draw) {
        for (engine::RenderBackend* b : {static_cast<engine::RenderBackend*>(sdl.get()),
                                         static_cast<engine::RenderBackend*>(&reference)}) {
            b->BeginFrame(setup);
            draw(*b);
            b->EndFrame();
        }
        got = target->ReadFrame();
    }
    void ExpectSame(int x, int y, const std::string& what) const {
        const engine::Pixel want = reference.Target().At(x, y);
        const engine::Pixel have = got.At(x, y);
        EXPECT_LE(Distance(want, have), 6)
            << what << " at " << x << "," << y << ": want " << int(want.r) << "," << int(want.g)
            << "," << int(want.b) << " got " << int(have.r) << "," << int(have.g) << ","
            << int(have.b);
    }

    std::unique_ptr<platform::SoftwareTarget> target;
    std::unique_ptr<platform::SdlBackend> sdl;
    engine::OffscreenBackend reference;
    engine::FrameSetup setup;
    engine::PaintCanvas got;
};

TEST_F(SdlBackendTest, PicturesCoverOrBlendAsTheOffscreenBackendDrawsThem) {
    const engine::BitmapPtr opaque = Square(16, {0, 1, 0, 1});
    const engine::BitmapPtr glass = Square(16, {1, 1, 1, 0.5f});
    struct Case {
        const char* name;
        const engine::Bitmap* image;
        float rotation;
        float alpha;
    };
    // The same opaque picture comes back faded and turned after being copied upright,
    // so a way of drawing it must not stay with its texture.
    const Case cases[] = {
        {"opaque upright", opaque.get(), 0, 1}, {"opaque faded", opaque.get(), 0, 0.5f},
        {"opaque turned", opaque.get(), 45, 1}, {"opaque upright again", opaque.get(), 0, 1},
        {"translucent", glass.get(), 0, 1},
    };
    for (const Case& c : cases) {
        engine::ImageDraw d;
        d.centre = {24, 24};
        d.size = {16, 16};
        d.rotation = c.rotation;
        d.tint = {1, 1, 1, c.alpha};
        Frame([&](engine::RenderBackend& b) { b.DrawImage(*c.image, d); });
        ExpectSame(8 + 24, 24, std::string(c.name) + ": the picture's middle");
        // Inside the picture's box but outside the turned square: the background.
        ExpectSame(8 + 17, 17, std::string(c.name) + ": a corner of its box");
        ExpectSame(8 + 40, 40, std::string(c.name) + ": the background");
        ExpectSame(2, 24, std::string(c.name) + ": the bar");
    }
}

// Triangles textured with a picture just drawn as a picture (copied, faded, or with its
// one alpha taken off the texture) still blend by the picture's and the vertices' alpha.
TEST_F(SdlBackendTest, TexturedTrianglesBlendWhateverTheirPictureWasDrawnWith) {
    const engine::BitmapPtr opaque = Square(16, {0, 1, 0, 1});
    const engine::BitmapPtr glass = Square(16, {1, 1, 1, 0.5f});
    engine::Mesh mesh;
    const Vec2 corners[4] = {{4, 4}, {44, 4}, {44, 44}, {4, 44}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.AddQuad(corners, uvs, Color{1, 1, 1, 0.5f});
    const struct {
        const char* name;
        const engine::Bitmap* image;
        float pictureAlpha;
    } cases[] = {{"opaque, copied first", opaque.get(), 1},
                 {"opaque, faded first", opaque.get(), 0.3f},
                 {"of one alpha", glass.get(), 1}};
    for (const auto& c : cases) {
        Frame([&](engine::RenderBackend& b) {
            engine::ImageDraw d;
            d.centre = {10, 10};
            d.size = {16, 16};
            d.tint = {1, 1, 1, c.pictureAlpha};
            b.DrawImage(*c.image, d);
            b.DrawMesh(mesh, c.image);
        });
        ExpectSame(8 + 30, 30, std::string(c.name) + ": over the background");
        ExpectSame(8 + 10, 10, std::string(c.name) + ": over the picture");
    }
}

// The kept layer: what was drawn into it comes back with one copy, under what is drawn
// after it, until the view changes or the device loses its textures.
TEST_F(SdlBackendTest, TheKeptLayerComesBackUntilTheViewChangesOrTheDeviceLosesIt) {
    ASSERT_TRUE(sdl->CanKeepLayer());
    const engine::BitmapPtr opaque = Square(16, {0, 1, 0, 1});
    const engine::BitmapPtr glass = Square(16, {1, 1, 1, 0.5f});
    engine::ImageDraw under, over;
    under.centre = {16, 16};
    under.size = {16, 16};
    under.tint = {1, 1, 1, 1};
    over = under;
    over.centre = {22, 22};
    auto expectFrame = [&](const std::string& what) {
        ExpectSame(8 + 16, 16, what + ": the layer's picture");
        ExpectSame(8 + 26, 26, what + ": the picture over it");
        ExpectSame(8 + 40, 40, what + ": the layer's background");
        ExpectSame(2, 24, what + ": the bar");
    };
    Frame([&](engine::RenderBackend& b) {
        if (&b == sdl.get()) {
            ASSERT_TRUE(b.BeginLayer());
            b.DrawImage(*opaque, under);
            b.EndLayer();
            ASSERT_TRUE(b.DrawLayer());
        } else {
            b.DrawImage(*opaque, under);
        }
        b.DrawImage(*glass, over);
    });
    expectFrame("made");
    Frame([&](engine::RenderBackend& b) {
        if (&b == sdl.get()) {
            ASSERT_TRUE(b.DrawLayer());
        } else {
            b.DrawImage(*opaque, under);
        }
        b.DrawImage(*glass, over);
    });
    expectFrame("copied");
    sdl->ForgetLayer();
    sdl->BeginFrame(setup);
    EXPECT_FALSE(sdl->DrawLayer()) << "lost with the device";
    sdl->EndFrame();
    setup.view = {0, 0, 64, 48};
    sdl->BeginFrame(setup);
    ASSERT_TRUE(sdl->BeginLayer());
    sdl->EndLayer();
    EXPECT_TRUE(sdl->DrawLayer());
    sdl->EndFrame();
    setup.view = {8, 0, 48, 48};
    sdl->BeginFrame(setup);
    EXPECT_FALSE(sdl->DrawLayer()) << "made for another view";
    sdl->EndFrame();
}

}  // namespace
