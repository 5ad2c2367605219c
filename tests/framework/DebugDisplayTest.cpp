/*
 * Checks the numbers behind the debug overlay: its scale, the vertical space of each title, and
 * the frame rate and frame time texts. The spaces are static state shared between tests, so that
 * test resets them first. The FpsHud tests step a world with fixed frame lengths and read the
 * texts, which change once per half second.
 */
#include "framework/DebugDisplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/StaticReset.h"

namespace {

TEST(GUIMatrixProviderTest, ScalesByTheSmallerRatioOf960By540) {
    // The smaller of w / 960 and h / 540 wins: 1080 by 1920 gives 1.125 against about 3.56, and
    // 3000 by 540 gives 3.125 against 1.
    const struct {
        float w, h, ratio;
    } cases[] = {{1920, 1080, 2.f},
                 {1080, 1920, 1080.f / 960.f},
                 {960, 540, 1.f},
                 {540, 960, 540.f / 960.f},
                 {3000, 540, 1.f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(GUIMatrixProvider::Get(c.w, c.h), c.ratio) << c.w << "x" << c.h;
}

TEST(DebugInfoDrawerTest, EachTitleKeepsTheSpaceItFirstGot) {
    // Titles that an earlier test asked for would otherwise push these down.
    DebugInfoDrawer::Reset();
    EXPECT_FLOAT_EQ(DebugInfoDrawer::GetSpace("ads"), 50);
    // A new title gets 25 more than the one before, starting at 50; asking again for a known title
    // uses up nothing.
    EXPECT_FLOAT_EQ(DebugInfoDrawer::GetSpace("coins"), 75);
    EXPECT_FLOAT_EQ(DebugInfoDrawer::GetSpace("ads"), 50);
    EXPECT_FLOAT_EQ(DebugInfoDrawer::GetSpace("level"), 100);
    Tessel::StaticReset::ResetAll();
    EXPECT_FLOAT_EQ(DebugInfoDrawer::GetSpace("level"), 50) << "a new run starts over";
}

TEST(FpsHudTest, HalfSecondsOfFramesDoubledInTheirColour) {
    const struct {
        double fps;
        // The shown rate is twice the frames of one half second. At 25 fps that is 12 or 13
        // frames, so it reads 24 or 26; the other rates divide evenly.
        int low, high;
        bool green;
    } cases[] = {{25, 24, 26, false}, {64, 64, 64, true}, {32, 32, 32, true}, {16, 16, 16, false}};
    // Frame lengths a double holds exactly, so each half second has its exact count.
    for (auto c : cases) {
        TestWorld tw;
        auto* hud = tw.world().CreateGameObject("Fps")->AddComponent<FpsHud>();
        // Slightly more than two seconds, so that the fourth half second is surely complete.
        tw.RunFor(2.01, 1.0 / c.fps);
        EXPECT_GE(hud->CurrentFps(), c.low) << c.fps;
        EXPECT_LE(hud->CurrentFps(), c.high) << c.fps;
        EXPECT_EQ(hud->Text(), std::to_string(hud->CurrentFps()) + " FPS");
        EXPECT_EQ(hud->TextColor().g == 1.f && hud->TextColor().r == 0.f, c.green) << c.fps;
    }
}

TEST(FpsHudTest, EachHalfSecondShowsItsMeanAndWorstFrameTime) {
    const struct {
        const char* name;
        // The mean of 1, 1, 1 and 9 ms is 3 ms. In the last row 0, -1 and 1e9 are ignored, so 4 ms
        // is both mean and worst.
        std::vector<double> seconds;  // reported each frame, in turn
        const char* shown;
    } cases[] = {
        {"steady", {0.002}, "2.0 ms (worst 2.0)"},
        {"one slow frame in four", {0.001, 0.001, 0.001, 0.009}, "3.0 ms (worst 9.0)"},
        {"nothing measured yet and nonsense are left out",
         {0.0, 0.004, -1.0, 1e9},
         "4.0 ms (worst 4.0)"},
    };
    for (const auto& c : cases) {
        TestWorld tw;
        auto* hud = tw.world().CreateGameObject("Fps")->AddComponent<FpsHud>();
        std::size_t next = 0;
        auto frame = [&] {
            // Reports the times round and round, one before each step.
            hud->AddFrameTime(c.seconds[next++ % c.seconds.size()]);
            tw.Step(1.0 / 64.0);
        };
        frame();
        EXPECT_EQ(hud->FrameTimeText(), "") << c.name << ": nothing before the first half second";
        // Each half second holds 32 frames of 1/64 s: whole rounds of every pattern.
        for (int i = 0; i < 80; ++i) frame();
        EXPECT_EQ(hud->FrameTimeText(), c.shown) << c.name;
    }
    // A slow half second does not colour the next one.
    TestWorld tw;
    auto* hud = tw.world().CreateGameObject("Fps")->AddComponent<FpsHud>();
    for (int i = 0; i < 64; ++i) {
        hud->AddFrameTime(0.030);
        tw.Step(1.0 / 64.0);
    }
    // One second of fast frames fills two half seconds, so the text shown at the end has no slow
    // frame in its mean or its worst value.
    for (int i = 0; i < 64; ++i) {
        hud->AddFrameTime(0.001);
        tw.Step(1.0 / 64.0);
    }
    EXPECT_EQ(hud->FrameTimeText(), "1.0 ms (worst 1.0)");
}

}  // namespace
