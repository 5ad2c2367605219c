/*
 * Covers the debug console's controls: the three-finger hold that toggles its button, the switch
 * that opens it and may stop game time, its tabs, and whether the debug objects are visible at
 * start. The fixture puts console and control on one object and joins them by hand, with the
 * console disabled until the control switches it on. Input is fed in as touch counts and key
 * states, and takes effect as the world runs.
 */
#include "screens/DebugConsole.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/GameConfig.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyCode.h"
#include "engine/World.h"

namespace {

class DebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = tw.world().CreateGameObject("DebugObjects");
        console = go->AddComponent<DebugConsole>();
        console->SetEnabled(false);
        control = go->AddComponent<DebugConsoleControl>();
        control->_debugConsole = console;
    }
    // Holds n fingers down for the given time. The state stays after the call, so consecutive
    // calls with the same n make one longer hold.
    void Fingers(int n, double seconds) {
        auto& input = tw.engine().input();
        input.SetTouchCount(n);
        input.SetPointerDown(n > 0);
        tw.RunFor(seconds, 0.1);
    }
    TestWorld tw;
    DebugConsole* console = nullptr;
    DebugConsoleControl* control = nullptr;
};

// Without the restart, 4.5 + 4.5 s would already have toggled the button. After it, 4.5 + 0.6 =
// 5.1 s just passes the limit. The fingers then stay down, and another 5.3 s toggles it once more.
TEST_F(DebugConsoleTest, ThreeFingersForFiveSecondsHideAndShowTheButton) {
    Fingers(3, 4.5);
    Fingers(2, 0.2);  // a finger lifted: the count starts again
    Fingers(3, 4.5);
    EXPECT_TRUE(control->OpenButton());
    Fingers(3, 0.6);
    EXPECT_FALSE(control->OpenButton());
    Fingers(3, 5.3);
    EXPECT_TRUE(control->OpenButton());
}

TEST_F(DebugConsoleTest, OpeningWithLeftAltStopsGameTimeAndClosingRestoresIt) {
    auto& time = tw.engine().time();
    // Only opening with Alt held stops time, and closing then brings back the earlier scale, such
    // as 0.5. If that scale was already 0, closing gives 1, so the game does not stay frozen.
    // Without Alt the scale is left alone.
    const struct {
        float scale;
        bool alt;
        float whileOpen, after;
    } cases[] = {{1.f, true, 0.f, 1.f},
                 {0.5f, true, 0.f, 0.5f},
                 {1.f, false, 1.f, 1.f},
                 {0.f, true, 0.f, 1.f},
                 {0.25f, false, 0.25f, 0.25f}};
    for (auto c : cases) {
        time.SetTimeScale(c.scale);
        tw.engine().input().KeyEvent(static_cast<int>(engine::KeyCode::LeftAlt), c.alt);
        // The step lets the key state take effect before SwitchDebug looks at it.
        tw.Step();
        control->SwitchDebug();
        EXPECT_TRUE(console->enabled());
        EXPECT_FLOAT_EQ(time.timeScale(), c.whileOpen) << c.scale << " alt " << c.alt;
        control->SwitchDebug();
        EXPECT_FALSE(console->enabled());
        EXPECT_FLOAT_EQ(time.timeScale(), c.after) << c.scale << " alt " << c.alt;
    }
    time.SetTimeScale(1);
}

// The four tabs have indices 0 to 3, so 9 ends at 3 and -1 at 0.
TEST_F(DebugConsoleTest, TabsClampIntoTheRow) {
    EXPECT_EQ(console->PageTitles(),
              (std::vector<std::string>{"Player", "AD", "GoldenKey", "Level"}));
    console->SelectPage(3);
    EXPECT_EQ(console->CurrentPage().Title(), "Level");
    console->SelectPage(9);
    EXPECT_EQ(console->CurrentPageIndex(), 3);
    console->SelectPage(-1);
    EXPECT_EQ(console->CurrentPage().Title(), "Player");
}

TEST(DebugObjectsTest, HiddenAtStartUnlessOpenedByConfigOrByTheRun) {
    const struct {
        bool configOpen, asked, shown;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (auto c : cases) {
        TestWorld tw;
        tw.engine().resources().SetOverride(
            "GameConfig", nlohmann::json{{"DebugObjectsOpen", c.configOpen}}.dump());
        // Drops any config already loaded, so that the override is read. The second unload keeps
        // this case's values from reaching later cases and tests.
        GameConfig::Unload();
        engine::GameObject* root = tw.world().CreateGameObject("DebugObjects");
        // Set before the first step, because that is when the object decides whether to hide
        // itself.
        root->AddComponent<DebugObjects>()->askedByTheRun = c.asked;
        tw.Step();
        EXPECT_EQ(root->activeSelf(), c.shown) << c.configOpen << " " << c.asked;
        GameConfig::Unload();
    }
}

}  // namespace
