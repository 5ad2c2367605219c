// The guide's hint and the notice strip as the game builds them: a notice that comes up
// while the hint shows pushes the hint down instead of covering its words.
#include <gtest/gtest.h>

#include <string>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/NoticeBoard.h"
#include "scenes/BattleHud.h"
#include "scenes/GameScenes.h"
#include "screens/GuideHintUI.h"

namespace {

using engine::Rect;

// The rectangle of `rt` in screen pixels.
Rect OnScreen(const engine::RectTransform& rt) {
    // The two corners are converted separately and then sorted with min and abs, so a mapping that
    // flips an axis still gives a rectangle whose x and y are its smallest values and whose size
    // is positive. Overlap relies on that.
    const Rect r = rt.WorldRect();
    const engine::Canvas* canvas = rt.GetCanvas();
    const engine::Vec2 a = canvas->CanvasToScreen(r.Min()), b = canvas->CanvasToScreen(r.Max());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The comparisons are strict, so rectangles that merely touch do not overlap: with a strip at y
// 0..40 and a hint starting at 40, 40 < 40 is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(GuideHintPlaceTest, ANoticeNeverCoversTheHintInPortraitOrLandscape) {
    struct Screen {
        int width, height;
    };
    const Screen screens[] = {{540, 960}, {1280, 720}, {1080, 1920}};
    const struct {
        const char* what;
        std::string text;
    } notices[] = {
        {"none", ""},
        {"one row", "The save file was empty: started anew"},
        {"wrapped", "Not saving this run: " + std::string(300, 'x')},
    };
    // Every size gets its own TestWorld, with the screen set before the scene is loaded so that
    // the scene is built for that size.
    for (const auto& screen : screens) {
        TestWorld tw;
        tw.engine().screen() = {screen.width, screen.height, 160};
        RegisterGameContent(tw.world());
        ASSERT_TRUE(tw.world().LoadSceneNow("Loading"));
        tw.Step();
        NoticeStrip* strip = tw.world().FindObjectOfType<NoticeStrip>(true);
        ASSERT_NE(strip, nullptr);
        const GuideOverlay overlay = BuildGuideOverlay(tw.world());
        overlay.hint->text = "Drag from your building to another building to send troops.";
        overlay.hintPanel->SetActive(true);
        auto* hint = overlay.hintPanel->GetComponent<engine::RectTransform>();
        tw.Step();
        // The hint's place before any notice is set is the baseline for the exact comparisons of y
        // below.
        const Rect alone = OnScreen(*hint);
        for (const auto& notice : notices) {
            SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                         ", notice " + notice.what);
            // Each round writes under the same key, so a notice replaces the one before it.
            NoticeBoard::Instance().Set("test", notice.text);
            // Measuring after two frames leaves room for a hint that follows the strip one frame
            // late.
            tw.Step();
            tw.Step();
            const Rect shown = OnScreen(*hint);
            if (notice.text.empty()) {
                EXPECT_FALSE(strip->panel->activeSelf());
                EXPECT_EQ(shown.y, alone.y) << "without a notice the hint stays under the top row";
                continue;
            }
            ASSERT_TRUE(strip->panel->activeSelf());
            const Rect covering = OnScreen(*strip->panel->GetComponent<engine::RectTransform>());
            EXPECT_FALSE(Overlap(shown, covering))
                << "hint at y " << shown.y << ".." << shown.y + shown.height << ", strip at y "
                << covering.y << ".." << covering.y + covering.height;
            // Overlap alone would also pass if the hint had jumped above the strip, so its top
            // must lie further down. The next check bounds the other side: on the 540x960 screen
            // the hint must end before y 480.
            EXPECT_GT(shown.y, covering.y) << "below the strip, not above the top row";
            EXPECT_LT(shown.y + shown.height, screen.height * 0.5f) << "still in the top half";
        }
        NoticeBoard::Instance().Set("test", "");
        tw.Step();
        tw.Step();
        EXPECT_EQ(OnScreen(*hint).y, alone.y) << "back under the top row once the notice goes";
    }
}

}  // namespace
