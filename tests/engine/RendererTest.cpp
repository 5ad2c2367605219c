// The scene renderer on the fake clock: draw order, what is and is not drawn, the
// picture cache, unknown names, line tiling and the rich-text parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/OffscreenBackend.h"
#include "engine/Path.h"
#include "engine/Renderer.h"
#include "engine/Renderers.h"

namespace {

using engine::Color;
using engine::Vec2;

// Solid squares named by colour; one line material.
class SwatchArt final : public engine::SpriteArt {
public:
    // Returns false for a name outside the three colours, before the canvas is touched or the
    // count raised. The placeholder test depends on that answer for "camp_nobody_9".
    bool PaintSprite(std::string_view name, engine::PaintCanvas& c) const override {
        Color col;
        if (name == "red")
            col = {1, 0, 0, 1};
        else if (name == "green")
            col = {0, 1, 0, 1};
        else if (name == "blue")
            col = {0, 0, 1, 1};
        else
            return false;
        // Counts successful paints only. The member is mutable because the override is const, and
        // the picture cache test compares its value before and after a second draw.
        ++paints;
        c.Clear(col);
        return true;
    }
    // The tile is opaque yellow, so a drawn rope shows high red and green with low blue. Any other
    // material, such as "silk", is refused.
    bool PaintMaterial(std::string_view name, engine::PaintCanvas& tile) const override {
        if (name != "rope") return false;
        tile.Clear({1, 1, 0, 1});
        return true;
    }
    mutable int paints = 0;
};

// Keeps the texture coordinates it is given.
class UvRecorder final : public engine::RenderBackend {
public:
    // Clearing here means uvs holds the latest frame only, so each line length is judged on its
    // own coordinates.
    void BeginFrame(const engine::FrameSetup&) override { uvs.clear(); }
    void DrawGeometry(std::span<const engine::Vertex> v, std::span<const int>,
                      const engine::Bitmap*) override {
        for (auto& x : v) uvs.push_back(x.uv);
    }
    void DrawImage(const engine::Bitmap&, const engine::ImageDraw&) override {}
    void EndFrame() override {}
    std::vector<Vec2> uvs;
};

class SceneRendererTest : public ::testing::Test {
protected:
    // An orthographic size of 5 is half the view's height, so 10 units fill 200 pixels. The 100
    // pixel width then shows x from -2.5 to 2.5.
    void SetUp() override {
        engine::GameObject* cam = tw.world().CreateGameObject("Camera");
        camera = cam->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5);  // 100 x 200 pixels: 20 pixels per unit
        camera->SetBackgroundColor({0, 0, 0, 1});
        setup.targetWidth = 100;
        setup.targetHeight = 200;
        setup.view = {0, 0, 100, 200};
        setup.background = {0, 0, 0, 1};
    }
    // The name serves both the object and its picture, so Find("green") reaches the green square.
    // The order of calls matters too, since creation order decides between equal sorting orders.
    engine::SpriteRenderer* Sprite(const char* name, Vec2 at, int order, Vec2 size = {1, 1}) {
        engine::GameObject* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition({at.x, at.y, 0});
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(name);
        r->SetSize(size);
        r->SetSortingOrder(order);
        return r;
    }
    template <class Backend>
    void Draw(Backend& backend) {
        scene.Render(tw.world(), camera, backend, setup);
    }
    Color PixelAt(engine::OffscreenBackend& b, Vec2 world) {
        // The 100 by 200 here must match the target set in SetUp. The result is cut to whole
        // pixels, so the point has to lie inside the view: x 0.2 lands 4 pixels right of the
        // middle column, at 54.
        const Vec2 px = camera->WorldToScreen({world.x, world.y, 0}, {100, 200, 160});
        return b.Target().ColorAt(static_cast<int>(px.x), static_cast<int>(px.y));
    }

    TestWorld tw;
    SwatchArt art;
    // Takes the address of art and the log of tw, so both must stay declared above it: members are
    // built in declaration order.
    engine::SceneRenderer scene{&art, nullptr, tw.log()};
    engine::Camera* camera = nullptr;
    engine::FrameSetup setup;
};

TEST_F(SceneRendererTest, DrawsBySortingOrderThenCreationOrder) {
    Sprite("red", {0, 0}, 5);
    Sprite("green", {0, 0}, 2);    // below red despite being newer
    Sprite("blue", {0.5f, 0}, 5);  // same order as red, newer: on top where they overlap
    engine::OffscreenBackend b;
    Draw(b);
    // Red covers x from -0.5 to 0.5 and blue from 0 to 1. At -0.4 only red and green compete,
    // while 0.2 lies where all three overlap.
    EXPECT_EQ(PixelAt(b, {-0.4f, 0}), (Color{1, 0, 0, 1}));
    EXPECT_EQ(PixelAt(b, {0.2f, 0}), (Color{0, 0, 1, 1}));
    EXPECT_EQ(PixelAt(b, {0, 2}), (Color{0, 0, 0, 1})) << "the background elsewhere";
    // A change of order is seen on the next frame.
    tw.world().Find("green")->GetComponent<engine::SpriteRenderer>()->SetSortingOrder(9);
    Draw(b);
    // The same point that showed red before: green at order 9 now lies above both squares of order
    // 5.
    EXPECT_EQ(PixelAt(b, {-0.4f, 0}), (Color{0, 1, 0, 1}));
}

TEST_F(SceneRendererTest, OnlyActiveEnabledOnScreenRenderersAreDrawnAndPicturesAreKept) {
    auto* a = Sprite("red", {0, 0}, 0);
    auto* hidden = Sprite("green", {0, 1}, 0);
    Sprite("blue", {40, 0}, 0);  // far off screen
    hidden->gameObject().SetActive(false);
    engine::NullBackend b;
    Draw(b);
    // Red is the one sprite drawn. The inactive green counts neither as drawn nor as culled; the
    // one culled is blue, 40 units out where the view ends at 2.5.
    EXPECT_EQ(scene.LastStats().sprites, 1);
    EXPECT_EQ(scene.LastStats().culled, 1);
    EXPECT_EQ(b.counts().images, 1);
    const int painted = art.paints;
    Draw(b);
    EXPECT_EQ(art.paints, painted) << "an unchanged scene paints nothing new";
    EXPECT_EQ(scene.LastStats().painted, 0);

    hidden->gameObject().SetActive(true);
    // Red goes off as green comes on, so exactly one image is still expected, this time from the
    // other object.
    a->SetEnabled(false);
    Draw(b);
    ASSERT_EQ(b.ImagesThisFrame().size(), 1u);
    tw.world().Destroy(&hidden->gameObject());
    tw.Step();
    Draw(b);
    // Nothing is left to draw: red is disabled, green destroyed and blue still off screen.
    EXPECT_EQ(scene.LastStats().sprites, 0) << "destroyed renderers leave the list";
}

TEST_F(SceneRendererTest, UnknownNamesAreLoggedOnceAndDrawnAsAPlaceholder) {
    auto* r = Sprite("camp_nobody_9", {0, 0}, 0);
    engine::OffscreenBackend b;
    for (int i = 0; i < 3; ++i) {
        r->SetSize({1.f + 0.5f * static_cast<float>(i), 1.f});  // new sizes paint again
        Draw(b);
    }
    int lines = 0;
    // Each log line holding the name adds one, so a warning repeated for any of the three sizes
    // would push the sum past 1.
    for (auto& l : tw.log().Lines()) lines += l.text.find("camp_nobody_9") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(scene.UnknownSprites().count("camp_nobody_9"), 1u);
    const Color c = PixelAt(b, {-0.3f, 0.3f});
    // The background is opaque as well, so alpha alone proves little; the comparison with black
    // below shows that the placeholder covers this pixel.
    EXPECT_GT(c.a, 0.99f) << "something visible is drawn";
    EXPECT_NE(c, (Color{0, 0, 0, 1}));
}

TEST_F(SceneRendererTest, LineTilesKeepTheirSizeAlongTheLine) {
    engine::GameObject* go = tw.world().CreateGameObject("Line");
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->SetMaterial("rope");
    line->SetWidths(0.5f, 0.5f);
    struct Case {
        float length;
        int quads;
    };
    // The texture repeats five times per unit and each repeat is a quad of two triangles. Length
    // 1.1 gives 5.5 repeats, so a sixth, partial quad closes the line and 12 triangles are
    // expected.
    for (const Case& c : {Case{2.f, 10}, Case{4.f, 20}, Case{1.1f, 6}}) {
        line->SetPositions({-c.length / 2, 0, 0}, {c.length / 2, 0, 0});
        line->SetTextureScale({c.length * 5.f, 1});
        engine::NullBackend b;
        Draw(b);
        EXPECT_EQ(b.counts().texturedCalls, 1);
        EXPECT_EQ(b.counts().triangles, 2 * c.quads) << "length " << c.length;
    }
    engine::OffscreenBackend off;
    // The line still has the last case's length of 1.1 and is centred on the origin, so the middle
    // pixel falls on the rope.
    Draw(off);
    const Color mid = PixelAt(off, {0, 0});
    EXPECT_GT(mid.r, 0.9f);
    EXPECT_GT(mid.g, 0.9f);
    EXPECT_LT(mid.b, 0.1f);
    // An unknown material draws a plain band in the line's colour and says so once.
    line->SetMaterial("silk");
    line->SetColors({0, 1, 1, 1}, {0, 1, 1, 1});
    Draw(off);
    Draw(off);
    EXPECT_EQ(PixelAt(off, {0, 0}), (Color{0, 1, 1, 1}));
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "\"silk\""));
    // Texture coordinates stay inside the tile even where rounding would push them out
    // (the SDL renderer refuses the whole line over one such coordinate).
    line->SetMaterial("rope");
    UvRecorder rec;
    for (float length : {3.0f, 2.9999f, 0.7f, 5.123f}) {
        // The direction (0.6, 0.8) has length 1, so the slanted line keeps the length asked for:
        // 3.0 becomes 1.8 across and 2.4 up. Length 2.9999 gives 14.9995 repeats, just short of a
        // whole tile.
        line->SetPositions({-1.3f, -0.2f, 0}, {-1.3f + length * 0.6f, -0.2f + length * 0.8f, 0});
        line->SetTextureScale({length * 5.f, 1});
        Draw(rec);
        // Without this check the loop below would pass on an empty list, when no geometry was
        // drawn at all.
        ASSERT_FALSE(rec.uvs.empty());
        for (Vec2 uv : rec.uvs) {
            EXPECT_GE(uv.x, 0.f);
            EXPECT_LE(uv.x, 1.f);
        }
    }
}

TEST_F(SceneRendererTest, BoltsAreDrawnOnlyWhileActive) {
    engine::GameObject* go = tw.world().CreateGameObject("Bolt");
    auto* bolt = go->AddComponent<engine::LightningBolt>();
    bolt->SetPoints({-2, -3}, {2, 3});
    engine::OffscreenBackend b;
    Draw(b);
    EXPECT_EQ(scene.LastStats().bolts, 1);
    int lit = 0;
    // The background is black, so every pixel counted comes from the bolt. Its ends are about 7.2
    // units apart, or 144 pixels in a straight line.
    for (auto& p : b.Target().Pixels()) lit += p.r > 128;
    EXPECT_GT(lit, 150) << "a bright path across the view";
    go->SetActive(false);
    Draw(b);
    EXPECT_EQ(scene.LastStats().bolts, 0);
}

TEST_F(SceneRendererTest, TrailsKeepTheLastMomentsOfMovementAndStartAfreshWhenShown) {
    engine::GameObject* go = tw.world().CreateGameObject("Blade");
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.25f);
    trail->SetWidths(0.3f, 0.3f);
    trail->SetColors({1, 1, 1, 1}, {1, 1, 1, 1});
    // Thirty moves cover 4 units in half a second, so the trail's 0.25 seconds hold about 15
    // moves, or 2 units. That puts the oldest point near x 0 and the head at 2.
    for (int i = 0; i <= 30; ++i) {  // half a second across the view
        go->transform().SetPosition({-2.f + 4.f * static_cast<float>(i) / 30.f, 0, 0});
        tw.Step();
    }
    const auto& pts = trail->Points();
    ASSERT_GE(pts.size(), 14u);
    EXPECT_LE(pts.size(), 17u) << "only the last quarter second";
    EXPECT_NEAR(pts.back().position.x, 2.f, 1e-4);
    // One move is about 0.13 units, so the tolerance allows the oldest point to be one step early
    // or late.
    EXPECT_NEAR(pts.front().position.x, 0.f, 0.2f);
    engine::OffscreenBackend b;
    Draw(b);
    EXPECT_EQ(scene.LastStats().trails, 1);
    EXPECT_GT(PixelAt(b, {1.f, 0}).r, 0.9f) << "behind the head";
    EXPECT_LT(PixelAt(b, {-1.f, 0}).r, 0.1f) << "long faded";
    go->SetActive(false);
    // The jump happens while the object is inactive. Had the old points been kept, the trail would
    // run from (2, 0) to the new place.
    go->transform().SetPosition({0, 3, 0});
    go->SetActive(true);
    tw.Step();
    EXPECT_EQ(trail->Points().size(), 1u) << "no streak from where it was last shown";
}

// Frames drawn over a kept layer are the frames drawn in full, whatever changes: the
// layer holds the first draws only while they stay as they were.
TEST_F(SceneRendererTest, FramesOverAKeptLayerAreTheFramesDrawnInFull) {
    engine::OffscreenBackend layered;
    layered.SetKeepsLayer(true);
    engine::OffscreenBackend full;
    // A second scene renderer keeps the two pictures independent: whatever one remembers between
    // frames cannot reach the other.
    engine::SceneRenderer reference{&art, nullptr, tw.log()};
    Sprite("green", {0, 0}, -100, {5, 10});  // the ground
    engine::SpriteRenderer* stone = Sprite("blue", {1, 2}, 3, {0.5f, 0.5f});
    engine::SpriteRenderer* troop = Sprite("red", {-1, -1}, 8, {0.4f, 0.4f});
    struct Step {
        const char* name;
        std::function<void(int frame)> change;
        bool walking;            // the troop moves a pixel a frame meanwhile
        std::size_t layerAtEnd;  // draws the layer stands for after the step
    };
    // The layer stands for the draws below the first changing one. Ground and stone lie under the
    // walking troop, which makes 2; a moving camera alters every draw, which makes 0; once the
    // troop rests it joins them, which makes 3.
    const Step steps[] = {
        {"a troop walks", [](int) {}, true, 2},
        {"the stone fades once",
         [&](int f) {
             // Changes on the first frame only, leaving eleven steady frames in which the layer
             // can form again before it is counted.
             if (f == 0) stone->SetColor({1, 1, 1, 0.5f});
         },
         true, 2},
        {"the camera shakes",
         [&](int f) {
             // The camera swings 0.03 units to either side, so the picture shifts by 1.2 pixels
             // between frames.
             camera->transform().SetPosition({f % 2 ? 0.03f : -0.03f, 0, -10});
         },
         true, 0},
        {"the view is boxed once",
         [&](int f) {
             // Puts the camera back to the middle after the shaking step, which would otherwise
             // leave it off centre.
             camera->transform().SetPosition({0, 0, -10});
             if (f == 0) setup.view = {10, 0, 80, 200};
         },
         true, 2},
        {"the troop halts", [](int) {}, false, 3},
    };
    // The steps build on one another and must keep their order: the stone stays half transparent
    // and the view stays boxed to the end.
    for (const Step& step : steps) {
        for (int f = 0; f < 12; ++f) {
            step.change(f);
            if (step.walking) {
                const engine::Vec3 p = troop->transform().Position();
                troop->transform().SetPosition({p.x + 0.05f, p.y, p.z});
            }
            scene.Render(tw.world(), camera, layered, setup);
            reference.Render(tw.world(), camera, full, setup);
            // The sizes are compared first because this form of std::equal reads as many pixels
            // from the second picture as the first one has.
            ASSERT_TRUE(layered.Target().Pixels().size() == full.Target().Pixels().size());
            const bool same =
                std::equal(layered.Target().Pixels().begin(), layered.Target().Pixels().end(),
                           full.Target().Pixels().begin());
            ASSERT_TRUE(same) << step.name << ", frame " << f;
        }
        EXPECT_EQ(scene.LayerDraws(), step.layerAtEnd) << step.name;
    }
    EXPECT_EQ(reference.LayerDraws(), 0u) << "a backend without a layer is drawn in full";
}

TEST(RichTextTest, TagsSplitTheTextIntoColouredRuns) {
    const Color w{1, 1, 1, 1};
    struct Case {
        const char* text;
        std::vector<engine::TextRun> runs;
    };
    // A closing tag returns to the colour outside it, so z is blue again after the red y. Bold and
    // size tags vanish without splitting the run, while a malformed colour such as #12 stays in
    // the text as written.
    const Case cases[] = {
        {"12", {{"12", w}}},
        {"<color=#FF0000>MAX</color>", {{"MAX", {1, 0, 0, 1}}}},
        {"a<color=#00ff0080>b</color>c", {{"a", w}, {"b", {0, 1, 0, 128 / 255.f}}, {"c", w}}},
        {"<color=blue>x<color=red>y</color>z</color>",
         {{"x", {0, 0, 1, 1}}, {"y", {1, 0, 0, 1}}, {"z", {0, 0, 1, 1}}}},
        {"<b>bold</b> <size=20>big</size>", {{"bold big", w}}},
        {"<color=#12>odd</color>", {{"<color=#12>odd", w}}},
        {"open <color=#0000FF>end", {{"open ", w}, {"end", {0, 0, 1, 1}}}},
        {"1 < 2", {{"1 < 2", w}}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ParseRichText(c.text, w), c.runs) << c.text;
}

TEST(SceneRendererCacheTest, SizesAreKeptExactWhenSmallOrLargeAndInStepsBetween) {
    // 27.6 becomes 28 but 300.2 becomes 300, so outside the stepped range a size goes to the
    // nearest whole pixel, not always up.
    EXPECT_EQ(engine::SceneRenderer::CacheSize(27.6f), 28);
    EXPECT_EQ(engine::SceneRenderer::CacheSize(300.2f), 300);
    const int a = engine::SceneRenderer::CacheSize(100), b = engine::SceneRenderer::CacheSize(101);
    EXPECT_EQ(a, b) << "nearby sizes share a picture";
    EXPECT_GE(a, 100);
    int steps = 0;
    for (int px = 65, last = 0; px < 256; ++px) {
        const int s = engine::SceneRenderer::CacheSize(static_cast<float>(px));
        // In the stepped range a size may only be rounded up, so a kept picture is never smaller
        // than the size asked for.
        EXPECT_GE(s, px);
        // Counts each change of size along the way, the first included because last starts at 0.
        // The 191 sizes from 65 to 255 must share at most 26 pictures.
        steps += s != last;
        last = s;
    }
    EXPECT_LE(steps, 26);
}

}  // namespace
