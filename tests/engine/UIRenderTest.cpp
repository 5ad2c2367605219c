// The UI drawn over the world: canvases by sort order, group fades, image fills and
// where labels land in their boxes.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "engine/UI.h"

namespace {

using engine::Color;
using engine::FillMethod;
using engine::Vec2;

// Paints one sprite, "red", in opaque red and refuses other names. Lit accepts red as well as
// white, so sprite cases share the checks of plain ones.
class RedArt final : public engine::SpriteArt {
public:
    bool PaintSprite(std::string_view name, engine::PaintCanvas& c) const override {
        if (name != "red") return false;
        c.Clear({1, 0, 0, 1});
        return true;
    }
    bool PaintMaterial(std::string_view, engine::PaintCanvas&) const override { return false; }
};

// Every label is a white block half a line high per character, so its place shows.
class BlockText final : public engine::TextRasterizer {
public:
    engine::BitmapPtr Render(const std::vector<engine::TextRun>& runs, int lineHeight,
                             bool) override {
        std::size_t chars = 0;
        for (auto& r : runs) chars += r.text.size();
        // Multiplied before halving, so rounding costs at most half a pixel per label: four
        // characters at height 15 give 60 / 2 = 30, not 4 * 7 = 28.
        engine::PaintCanvas c(static_cast<int>(chars) * lineHeight / 2, lineHeight);
        c.Clear({1, 1, 1, 1});
        return std::make_shared<engine::Bitmap>(std::move(c));
    }
};

class UIRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Screen, target and view share one size, which CanvasAt also uses as its reference, so
        // the scale is 1. The sampled coordinates below depend on that.
        tw.engine().screen() = {100, 200, 160};
        setup.targetWidth = 100;
        setup.targetHeight = 200;
        setup.view = {0, 0, 100, 200};
        setup.background = {0, 0, 0, 1};
    }
    // A canvas whose units are the screen's pixels.
    engine::GameObject* CanvasAt(int order) {
        engine::GameObject* go = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
        auto* c = go->AddComponent<engine::Canvas>();
        c->referenceResolution = {100, 200};
        c->sortingOrder = order;
        return go;
    }
    // Canvas units: x right, y up from the bottom left.
    engine::Image* ImageOn(engine::GameObject* canvas, Color color, Vec2 pos, Vec2 size) {
        engine::GameObject* go = engine::CreateUIObject(tw.world(), "Image", canvas);
        // Anchor and pivot are both the lower left corner, so pos is where the image's own lower
        // left corner lands.
        go->GetComponent<engine::RectTransform>()->SetFixed({0, 0}, pos, size, {0, 0});
        auto* img = go->AddComponent<engine::Image>();
        img->color = color;
        return img;
    }
    // Draws a new frame on each call, so edits made since the last one show without stepping the
    // world. Here y runs down, against the canvas: canvas height 50 is read at y 150.
    Color At(int x, int y) {
        scene.Render(tw.world(), nullptr, backend, setup);
        return backend.Target().ColorAt(x, y);
    }
    static bool Lit(Color c) { return c.r > 0.5f || c.g > 0.5f || c.b > 0.5f; }

    // The scene is built with pointers to art and text and with the log of tw, so these three must
    // be declared before it; they are then also destroyed after it.
    TestWorld tw;
    RedArt art;
    BlockText text;
    engine::SceneRenderer scene{&art, &text, tw.log()};
    engine::OffscreenBackend backend;
    engine::FrameSetup setup;
};

TEST_F(UIRenderTest, HigherCanvasesCoverLowerOnesAndFadedGroupsVanish) {
    // The canvases are made in the order 5, 1, 9, so drawing by creation would put blue over red
    // at x 25. At x 75 there is no red, and blue must show.
    ImageOn(CanvasAt(5), {1, 0, 0, 1}, {0, 0}, {50, 200});  // left half, on top
    ImageOn(CanvasAt(1), {0, 0, 1, 1}, {0, 0}, {100, 200});
    engine::GameObject* faded = CanvasAt(9);
    faded->AddComponent<engine::CanvasGroup>()->alpha = 0;
    // Opaque and on the highest canvas, this green would cover both samples if the group's zero
    // alpha did not reach it.
    ImageOn(faded, {0, 1, 0, 1}, {0, 0}, {100, 200});
    EXPECT_EQ(At(25, 100), (Color{1, 0, 0, 1}));
    EXPECT_EQ(At(75, 100), (Color{0, 0, 1, 1}));
}

TEST_F(UIRenderTest, FillsKeepThePartTheyName) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        int origin;
        bool sprite;
        Vec2 shown, hidden;  // view pixels, y down
    };
    // Origin 0 is the left, bottom or top, depending on the method. Radial fills run clockwise
    // from the top about (50, 100): a quarter covers the upper right, where (75, 50) lies, and
    // three quarters leave out the upper left with (25, 50).
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0.5f, 0, false, {25, 100}, {75, 100}},
        {"horizontal from the right", FillMethod::Horizontal, 0.5f, 1, false, {75, 100}, {25, 100}},
        {"vertical from the bottom", FillMethod::Vertical, 0.5f, 0, false, {50, 150}, {50, 50}},
        {"radial quarter from the top", FillMethod::Radial360, 0.25f, 0, false, {75, 50}, {25, 50}},
        {"radial three quarters", FillMethod::Radial360, 0.75f, 0, false, {25, 150}, {25, 50}},
        {"a sprite filled from the left",
         FillMethod::Horizontal,
         0.5f,
         0,
         true,
         {25, 100},
         {75, 100}},
        {"a sprite's radial quarter", FillMethod::Radial360, 0.25f, 0, true, {75, 50}, {25, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* canvas = CanvasAt(0);
        engine::Image* img = ImageOn(canvas, {1, 1, 1, 1}, {0, 0}, {100, 200});
        if (c.sprite) img->sprite = "red";
        img->fillMethod = c.method;
        img->fillAmount = c.amount;
        img->fillOrigin = c.origin;
        EXPECT_TRUE(Lit(At(static_cast<int>(c.shown.x), static_cast<int>(c.shown.y))));
        EXPECT_FALSE(Lit(At(static_cast<int>(c.hidden.x), static_cast<int>(c.hidden.y))));
        // Left in place, the first case's lit left half would still cover (25, 100), which the
        // second case needs dark.
        tw.world().DestroyImmediate(canvas);
    }
}

TEST_F(UIRenderTest, LabelsSitByTheirAlignmentAndShrinkIntoTheirBox) {
    engine::GameObject* canvas = CanvasAt(0);
    engine::GameObject* box = engine::CreateUIObject(tw.world(), "Box", canvas);
    box->GetComponent<engine::RectTransform>()->SetFixed({0, 0}, {10, 80}, {80, 40},
                                                         {0, 0});  // x 10..90, y 80..120
    auto* label = box->AddComponent<engine::Text>();
    label->text = "abcd";  // 40 x 20 pixels at size 20
    label->fontSize = 20;
    label->alignment = engine::TextAnchor::MiddleLeft;
    // The 40 pixels run from x 10 to 50 when aligned left and from 50 to 90 when aligned right.
    // Row 100 is the box's middle with y up or down.
    EXPECT_TRUE(Lit(At(15, 100)));
    EXPECT_FALSE(Lit(At(70, 100)));
    label->alignment = engine::TextAnchor::MiddleRight;
    EXPECT_TRUE(Lit(At(85, 100)));
    EXPECT_FALSE(Lit(At(30, 100)));
    // 32 characters at size 20 would be 320 pixels wide, four times the box, and aligned right
    // they would run back past x 5. With wrap off, breaking the line cannot make them fit.
    label->text = "a label far too long for its box";
    label->wrap = false;
    EXPECT_FALSE(Lit(At(5, 100))) << "nothing spills left of the box";
    EXPECT_FALSE(Lit(At(95, 100))) << "or right of it";
    EXPECT_TRUE(Lit(At(50, 100)));
}

// Plates, bars and fills without a sprite are triangles; held still they become one
// picture each, painted from the same triangles, so the frame looks the same.
TEST_F(UIRenderTest, ShapesHeldStillBecomePicturesThatLookTheSame) {
    engine::GameObject* canvas = CanvasAt(0);
    engine::Image* plate = ImageOn(canvas, Color::RGBA8(40, 60, 200), {10, 20}, {60, 30});
    plate->cornerRadius = 8;
    ImageOn(canvas, Color::RGBA8(220, 40, 40, 200), {10, 100}, {70, 9});
    engine::Image* ring = ImageOn(canvas, {0, 1, 0, 1}, {20, 130}, {50, 50});
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 0.6f;
    ImageOn(canvas, {1, 1, 1, 0.5f}, {90, 0}, {20, 20});  // past the side
    engine::NullBackend counts;
    auto frame = [&] {
        counts.ResetCounts();
        scene.Render(tw.world(), nullptr, counts, setup);
    };
    frame();
    ASSERT_EQ(counts.counts().images, 0) << "a first sight is drawn as triangles";
    scene.Render(tw.world(), nullptr, backend, setup);
    // A copy, because the later render draws into the same target.
    const engine::PaintCanvas triangles = backend.Target();
    // Ten unchanged frames are enough for the scene to go over to pictures. Each call resets the
    // counts, so the checks below see the last frame alone.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(counts.counts().images, 4) << "plate, bar, fill and the shown part of the last";
    EXPECT_EQ(counts.counts().geometryCalls, 0);
    scene.Render(tw.world(), nullptr, backend, setup);
    int worst = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 100; ++x) {
            const engine::Pixel a = triangles.At(x, y), b = backend.Target().At(x, y);
            worst =
                std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    EXPECT_LE(worst, 2) << "the pictures are the triangles' own pixels";

    // Moved by whole pixels, the same plate is the same picture.
    const std::size_t kept = scene.CachedImages();
    // Three right and four up at scale 1; a picture painted anew for this place would raise the
    // number kept.
    plate->rect()->SetFixed({0, 0}, {13, 24}, {60, 30}, {0, 0});
    frame();
    EXPECT_EQ(counts.counts().images, 4);
    EXPECT_EQ(scene.CachedImages(), kept);
    // A plate that fades frame by frame stays triangles and paints nothing.
    for (int i = 0; i < 20; ++i) {
        // Alpha falls from 1 to 0.62 in steps of 0.02, so the plate never holds one look for long.
        plate->color.a = 1.f - 0.02f * static_cast<float>(i);
        frame();
        EXPECT_EQ(scene.LastStats().painted, 0) << i;
    }
    EXPECT_EQ(counts.counts().images, 3);
}

}  // namespace
