/*
 * Checks the components that adapt the interface to the screen: telling tablets from phones,
 * choosing whether a canvas matches its width or height, keeping elements clear of the banner, and
 * insetting them to the safe area. Most tests set the test world's screen, build a canvas with a
 * fitted object and compare the resulting layout, often changing the screen again to see it
 * follow. A filled progress bar and its number label are tested here too. Objects are often
 * created inactive so that their fields are set before they are enabled.
 */
#include "widgets/Fitters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/UI.h"

namespace {

// The diagonal in inches is the diagonal in pixels over the dpi: 2560 by 1600 is about 3019
// pixels, and 3019 / 320 is 9.4. A zero side or a zero dpi must give false: 1120 by 0 at 160 dpi
// would otherwise come out as 7 inches.
TEST(ScreenSizeFitterTest, TabletsAndPhonesByDiagonalAndModel) {
    const struct {
        int w, h;
        float dpi;
        bool pad;
    } screens[] = {{2560, 1600, 320, true},   // about 9.4 in
                   {2400, 1080, 400, false},  // about 6.6 in
                   {1120, 0, 160, false},     // no screen at all
                   {1000, 1000, 0, false}};
    for (auto s : screens) EXPECT_EQ(ScreenSizeFitter::IsAndroidPad(s.w, s.h, s.dpi), s.pad) << s.w;
    EXPECT_EQ(ScreenSizeFitter::DeviceTypeOf("iPhone10,3"), IOSDeviceType::IPhoneX);
    EXPECT_EQ(ScreenSizeFitter::DeviceTypeOf("iPad8,1"), IOSDeviceType::IPad);
    EXPECT_EQ(ScreenSizeFitter::DeviceTypeOf("iPhone12,1"), IOSDeviceType::Other);
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = engine::CreateUIObject(tw.world(), "Bar", nullptr);
        image = go->AddComponent<engine::Image>();
        bar = go->AddComponent<ProgressBarFilled>();
        bar->bar = image;
        bar->OnProgressStop.Add([this] { ++stops; });
        bar->OnProgressOver.Add([this] { ++overs; });
        label = go->AddComponent<engine::Text>();
        number = go->AddComponent<NumberProgress>();
        // The label is driven in a chain: the bar moves, NumberProgress takes the progress from it
        // and writes the text.
        number->progress = bar;
        number->label = label;
    }
    TestWorld tw;
    engine::Image* image = nullptr;
    engine::Text* label = nullptr;
    ProgressBarFilled* bar = nullptr;
    NumberProgress* number = nullptr;
    int stops = 0, overs = 0;
};

TEST_F(ProgressTest, AFilledBarMovesAtItsSpeedAndStopsOnce) {
    // The bar goes from 0.2 to 0.5 at a speed of 1 per second: after 0.15 s it is near 0.35, and
    // after 0.32 s it has passed the 0.3 s it needs and sits exactly on the target.
    bar->Reset(0.2f);
    bar->UpdateProgress(0.5f);
    tw.RunFor(0.15);
    EXPECT_NEAR(bar->CurrentPercentage(), 0.35f, 0.02f);
    EXPECT_EQ(stops, 0);
    tw.RunFor(0.17);
    EXPECT_FLOAT_EQ(bar->CurrentPercentage(), 0.5f);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(bar->enabled()) << "it rests once there";
    tw.RunFor(1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(overs, 0);
    // Without showFraction the label is a percentage, so 0.5 reads 50. With it the label is a
    // count out of the number given to Reset, here 0.5 * 7 = 3.5 of 7.
    EXPECT_EQ(label->text, "50");
    number->showFraction = true;
    number->Reset(7);
    tw.Step();
    EXPECT_EQ(label->text, "4/7") << "3.5 rounds to even";
    // Reaching a full bar raises both events: the first over, and the second stop after the one at
    // 0.5.
    bar->UpdateProgress(1);
    tw.RunFor(1);
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(stops, 2);
}

TEST(OrientationTest, ALandscapeScreenMatchesTheHeightAfterTheCheck) {
    TestWorld tw;
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->matchWidthOrHeight = 0;
    go->AddComponent<ScreenOrientationChangeFitCanvas>();
    engine::Screen& screen = tw.engine().screen();
    screen.width = 1920;
    screen.height = 1080;
    // Half a second falls short of the first check, so the old match must still stand; the next
    // 0.6 s brings the total to 1.1 s and past it.
    tw.RunFor(0.5);
    EXPECT_EQ(canvas->matchWidthOrHeight, 0.f) << "checked once a second";
    tw.RunFor(0.6);
    EXPECT_EQ(canvas->matchWidthOrHeight, 1.f);
    screen.width = 1080;
    screen.height = 1920;
    tw.RunFor(1.1);
    EXPECT_EQ(canvas->matchWidthOrHeight, 0.f);
}

// A tablet is both large and wider than the 9:16 the screens are drawn for; a window
// resized to one fits its canvases to the height, and back on a phone's shape the canvas
// returns to the blend it was drawn with.
TEST(OrientationTest, TabletShapesMatchTheHeightAndPhonesKeepTheirBlend) {
    // Both conditions have to hold. 1080 by 1920 at 160 dpi is 13.8 inches across but fails on
    // shape, while 1200 by 1600 at 400 dpi has the shape but is only 2000 / 400 = 5 inches.
    const struct {
        int w, h;
        float dpi;
        bool pad;
    } cases[] = {
        {1536, 2048, 160, true},                             // 3:4, 16 inches
        {2560, 1600, 320, true},                             // landscape, 9.4 inches
        {1080, 1920, 160, false},                            // 9:16 itself, however large
        {1080, 2400, 400, false}, {1200, 1600, 400, false},  // 3:4 but 5 inches across
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenSizeFitter::IsPadScreen(c.w, c.h, c.dpi), c.pad) << c.w << "x" << c.h;

    TestWorld tw;
    engine::Screen& screen = tw.engine().screen();
    screen = {1536, 2048, 160};
    // The canvas stays inactive until it has its fitter, and the match is read straight after
    // activation with no frame run, so the first fit must happen on enabling and not at the next
    // timed check.
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Canvas", nullptr, false);
    auto* canvas = go->AddComponent<engine::Canvas>();
    FitCanvasToScreen(*canvas, 0.5f);
    go->SetActive(true);
    EXPECT_EQ(canvas->matchWidthOrHeight, 1.f) << "a tablet from the start";
    // At 160 dpi this is still about 15 inches across, so it is the narrow 1:2 shape alone that
    // makes it a phone and brings back the 0.5 handed to FitCanvasToScreen.
    screen = {1080, 2160, 160};
    tw.RunFor(1.1);
    EXPECT_EQ(canvas->matchWidthOrHeight, 0.5f) << "a phone's shape";
    screen = {1536, 2048, 160};
    tw.RunFor(1.1);
    EXPECT_EQ(canvas->matchWidthOrHeight, 1.f) << "resized to a tablet's shape";
}

// The props sit just above the banner on a phone; in a landscape window the banner takes
// more of the canvas and they move up by as much, back down when the window turns.
TEST(KeepAboveBannerTest, ABottomElementRisesAboveABannerThatTakesMoreOfTheCanvas) {
    TestWorld tw;
    engine::Screen& screen = tw.engine().screen();
    screen = {540, 960, 160};
    engine::GameObject* canvasObj = engine::CreateUIObject(tw.world(), "Canvas", nullptr, false);
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    FitCanvasToScreen(*canvas, 0.5f);
    engine::GameObject* props = engine::CreateUIObject(tw.world(), "Props", canvasObj);
    auto* rect = props->GetComponent<engine::RectTransform>();
    // The position is that of the centre: 185 less half of the height of 170 puts the bottom edge
    // at 100, which is just the banner's height in canvas units.
    rect->SetFixed({0.5f, 0}, {0, 185}, {640, 170});
    props->AddComponent<KeepAboveBanner>();
    canvasObj->SetActive(true);
    tw.Step();
    // At 540 by 960 one pixel is two canvas units, so a banner of 50 pixels takes 100 units.
    EXPECT_FLOAT_EQ(KeepAboveBanner::BannerUnits(*canvas, 1), 100);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 185) << "as laid out: its bottom on the banner";
    screen = {960, 540, 160};
    tw.RunFor(1.1);
    // In landscape the canvas matches the height, so 540 pixels span 1920 units and the 50 pixel
    // banner takes about 177.8. Adding half the element's height, 85, puts the centre near 262.8.
    EXPECT_NEAR(rect->anchoredPosition.y, 50 * 1920.f / 540 + 85, 0.01f);
    screen = {540, 960, 160};
    tw.RunFor(1.1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 185);
}

// On a landscape screen the row of props stands at the right edge, top to bottom in its
// order, out of the field's and the banner's way; turned back it is as it was laid out.
TEST(SideColumnTest, ARowStandsAsAColumnAtTheRightOfALandscapeScreen) {
    TestWorld tw;
    engine::Screen& screen = tw.engine().screen();
    screen = {540, 960, 160};
    engine::GameObject* canvasObj = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
    canvasObj->AddComponent<engine::Canvas>();
    engine::GameObject* row = engine::CreateUIObject(tw.world(), "Props", canvasObj);
    auto* rect = row->GetComponent<engine::RectTransform>();
    rect->SetFixed({0.5f, 0}, {0, 185}, {640, 170});
    std::vector<engine::RectTransform*> buttons;
    for (float x : {-200.f, 0.f, 200.f}) {
        engine::GameObject* b = engine::CreateUIObject(tw.world(), "Button", row);
        buttons.push_back(b->GetComponent<engine::RectTransform>());
        buttons.back()->SetFixed({0.5f, 0.5f}, {x, 0}, {150, 150});
    }
    auto* side = row->AddComponent<SideColumnInLandscape>();
    // Both components place the same rectangle. While the row stands as a column KeepAboveBanner
    // must leave it alone, or the position expected below would be shifted.
    row->AddComponent<KeepAboveBanner>();
    tw.Step();
    EXPECT_FALSE(side->InColumn());
    screen = {960, 540, 160};
    // A single step is enough here, unlike the canvas fitter, which looks at the screen once a
    // second.
    tw.Step();
    ASSERT_TRUE(side->InColumn());
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{1, 0.5f}));
    EXPECT_EQ(rect->anchoredPosition, (engine::Vec2{-150, 0})) << "the banner keeps off it";
    // The size is the row's 640 by 170 with its sides swapped.
    EXPECT_EQ(rect->sizeDelta, (engine::Vec2{170, 640}));
    // World y grows upwards, so the button that was leftmost, at x = -200, has the larger y when
    // it is on top.
    EXPECT_GT(buttons[0]->WorldRect().y, buttons[2]->WorldRect().y) << "the first on top";
    screen = {540, 960, 160};
    tw.Step();
    EXPECT_FALSE(side->InColumn());
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{0.5f, 0}));
    EXPECT_EQ(rect->anchoredPosition, (engine::Vec2{0, 185}));
    // The buttons' own places have to be restored as well as the row's, or they would stay stacked
    // inside a horizontal row.
    EXPECT_EQ(buttons[0]->anchoredPosition, (engine::Vec2{-200, 0}));
}

TEST(ScreenSizeFitterTest, TheDeviceKindIsWorkedOutOnceAndAnIpadScalesUp) {
    TestWorld tw;
    const struct {
        const char* model;
        IOSDeviceType type;
        float scale;
    } cases[] = {{"iPad8,1", IOSDeviceType::IPad, 1.5f},
                 {"iPhone10,3", IOSDeviceType::IPhoneX, 1},
                 {"", IOSDeviceType::Other, 1}};
    for (const auto& c : cases) {
        // The model is set through a static call and not on an object of this world, so it is
        // changed for each case and put back after the loop.
        ScreenSizeFitter::SetDeviceModel(c.model);
        EXPECT_EQ(ScreenSizeFitter::DeviceType(), c.type) << c.model;
        // One world serves all cases and its log is searched by text, so the model is part of the
        // expected message to tell the cases apart.
        EXPECT_TRUE(tw.Logged(engine::LogType::Log,
                              std::string("Current device name :") + c.model + " DeviceType :"))
            << c.model;
        // The scaler is added while the object is inactive so that scaleTo is 1.5 by the time it
        // is enabled; the scale is then read without running a frame.
        engine::GameObject* go = tw.world().CreateGameObject("Scaled", nullptr, false);
        go->AddComponent<IpadScaler>()->scaleTo = 1.5f;
        go->SetActive(true);
        EXPECT_FLOAT_EQ(go->transform().LocalScale().y, c.scale) << c.model;
    }
    ScreenSizeFitter::SetDeviceModel("");
}

// A 1080 x 1920 canvas on a phone with a notch band of 120 pixels at the top and a home
// bar of 100 at the bottom, and on a screen of half the pixels with half the bands.
TEST(SafeAreaTest, TheFittersKeepToTheSafeAreaInCanvasUnits) {
    const struct {
        int width, height;
        // A safe rectangle starts at its lower left. On the first screen it runs from 100 to 1800,
        // leaving 120 of 1920 at the top; on the second from 50 to 900, leaving 60 of 960. Matched
        // to the width the second canvas has two units a pixel, so both screens have bands of 100
        // and 120 units and share one set of expected edges.
        engine::Rect safe;
    } screens[] = {{1080, 1920, {0, 100, 1080, 1700}}, {540, 960, {0, 50, 540, 850}}};
    for (const auto& sc : screens) {
        TestWorld tw;
        tw.engine().screen() = {sc.width, sc.height, 320, sc.safe};
        engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
        canvas->AddComponent<engine::Canvas>()->matchWidthOrHeight = 0;
        // Builds one fitted object under the canvas: setUp places it and adds its fitter while it
        // is inactive, activation lets the fitter work, and the resulting rectangle is returned by
        // value.
        auto make = [&](auto setUp) {
            engine::GameObject* go = engine::CreateUIObject(tw.world(), "Fitted", canvas, false);
            setUp(go, go->GetComponent<engine::RectTransform>());
            go->SetActive(true);
            return go->GetComponent<engine::RectTransform>()->WorldRect();
        };
        const engine::Rect size = make([](engine::GameObject* go, engine::RectTransform* r) {
            r->SetStretch();
            auto* f = go->AddComponent<SafeAreaFitSize>();
            f->originTop = 10;
            f->originBottom = 5;
        });
        const engine::Rect bottom = make([](engine::GameObject* go, engine::RectTransform* r) {
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 0};
            go->AddComponent<SafeAreaFitStretch>()->originHeight = 20;
        });
        const engine::Rect top = make([](engine::GameObject* go, engine::RectTransform* r) {
            r->anchorMin = {0, 1};
            r->anchorMax = {1, 1};
            auto* f = go->AddComponent<SafeAreaFitStretch>();
            f->IsBottom = false;
            f->originHeight = 20;
        });
        const engine::Rect all = make([](engine::GameObject* go, engine::RectTransform* r) {
            r->SetStretch();
            go->AddComponent<SafeAreaFitStretchAll>();
        });
        const std::string at = std::to_string(sc.width) + "x" + std::to_string(sc.height);
        // Edges in canvas units. The inset runs from 100 + 5 up to 1920 - (120 + 10); the bottom
        // strip is 100 + 20 high and the top strip 120 + 20. The last one keeps its bottom at 0
        // and loses the lower band's 100 from its top, giving 1820.
        const struct {
            const char* what;
            engine::Rect got;
            float bottomEdge, topEdge;
        } cases[] = {
            {"inset to the safe area", size, 105, 1920 - 130},
            {"the band below and 20", bottom, 0, 120},
            {"the band above and 20", top, 1920 - 140, 1920},
            {"the band below off the top", all, 0, 1820},
        };
        for (const auto& c : cases) {
            EXPECT_NEAR(c.got.y, c.bottomEdge, 0.01f) << at << ": " << c.what;
            EXPECT_NEAR(c.got.y + c.got.height, c.topEdge, 0.01f) << at << ": " << c.what;
        }
    }
}

TEST(SafeAreaTest, AWindowWithoutASafeAreaIsSafeAllOver) {
    TestWorld tw;
    // No safe rectangle is given here, so SafeArea() has to fall back to the whole window, and a
    // fitter with its default margins then fills the canvas exactly.
    tw.engine().screen() = {540, 960, 96};
    EXPECT_EQ(tw.engine().screen().SafeArea(), (engine::Rect{0, 0, 540, 960}));
    engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Fitted", canvas, false);
    go->GetComponent<engine::RectTransform>()->SetStretch();
    go->AddComponent<SafeAreaFitSize>();
    go->SetActive(true);
    EXPECT_EQ(go->GetComponent<engine::RectTransform>()->WorldRect(),
              canvas->GetComponent<engine::RectTransform>()->WorldRect());
}

}  // namespace
