// The game view inside windows of every shape, and pointer positions mapped into it.
#include <gtest/gtest.h>

#include "platform/Letterbox.h"

namespace {

TEST(LetterboxTest, ShapesFromTallPhonesToLandscapeFillTheWindowOthersAreBoxed) {
    struct Case {
        int w, h;
        engine::Rect view;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // 9:16
        {540, 1200, {0, 0, 540, 1200}},    // 9:20
        {540, 1100, {0, 0, 540, 1100}},    // in between
        {1920, 1080, {0, 0, 1920, 1080}},  // 16:9 landscape
        {1536, 2048, {0, 0, 1536, 2048}},  // a 3:4 tablet
        {1000, 1000, {0, 0, 1000, 1000}},
        {2560, 1080, {320, 0, 1920, 1080}},  // wider than 16:9: bars left and right
        {540, 1600, {0, 200, 540, 1200}},    // taller than 9:20: bars above and below
        {0, 960, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const engine::Rect v = platform::GameViewRect(c.w, c.h);
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.view.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.view.height) << c.w << "x" << c.h;
    }
}

TEST(LetterboxTest, PointerPointsBecomeViewPixels) {
    // A high-density window: 2 pixels per point, view boxed 640 pixels from the left.
    const engine::Rect view = platform::GameViewRect(5120, 2160);
    EXPECT_EQ(view.x, 640);
    const engine::Vec2 p = platform::WindowToView({2560 / 2.f, 100}, {2, 2}, view);
    EXPECT_FLOAT_EQ(p.x, 2560 - view.x);
    EXPECT_FLOAT_EQ(p.y, 200);
    EXPECT_LT(platform::WindowToView({10, 10}, {2, 2}, view).x, 0) << "a bar is outside the view";
}

TEST(LetterboxTest, WindowSizesParseOnlyAsWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    const Case cases[] = {
        {"540x960", true, 540, 960}, {"1080X1920", true, 1080, 1920}, {"540", false, 0, 0},
        {"x960", false, 0, 0},       {"540x", false, 0, 0},           {"0x960", false, 0, 0},
        {"540x960px", false, 0, 0},  {"99999x10", false, 0, 0},       {"-5x10", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(platform::ParseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

}  // namespace
