/*
 * Runs a button in a small test world and checks its feel: the tap sounds it makes and how it
 * shrinks while held. The fixture installs a counting sound player before a test and removes it
 * after, so taps reach the recorder through FeelHooks. The scale takes time to change, so the
 * tests run the world for a while after a pointer event before they look.
 */
#include "widgets/ButtonFeel.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "widgets/FeelHooks.h"
#include "widgets/TapAudio.h"
#include "widgets/ToggleButton.h"

namespace {

class TapRecorder final : public ISoundPlayer {
public:
    void PlayButtonTap() override { ++taps; }
    void PlayCoin() override {}
    int taps = 0;
};

class ButtonFeelTest : public ::testing::Test {
protected:
    void SetUp() override { FeelHooks::Install(nullptr, &sound); }
    void TearDown() override { FeelHooks::Install(nullptr, nullptr); }
    // Members are destroyed in reverse order, so the recorder goes before the world; TearDown has
    // cleared the hook by then.
    TestWorld tw;
    TapRecorder sound;
};

TEST_F(ButtonFeelTest, ButtonsAndTogglesTapOncePerPressAndOnlyWhileShown) {
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Button", nullptr);
    auto* button = go->AddComponent<engine::Button>();
    auto* toggle = go->AddComponent<ToggleButton>();
    toggle->button = button;
    toggle->canCancel = true;
    // The button is assigned after AddComponent, so disabling and enabling are called by hand to
    // run them again with the button set.
    toggle->OnDisable();
    toggle->OnEnable();
    go->AddComponent<ButtonTapAuido>();
    go->AddComponent<ToggleTapAudio>();
    button->Press();
    EXPECT_EQ(sound.taps, 2) << "the button's tap and the toggle's";
    // Once the object is hidden, neither a change of the toggle's state nor a press may add to the
    // 2 taps already counted.
    go->SetActive(false);
    toggle->SetIsOn(!toggle->IsOn());
    button->Press();
    EXPECT_EQ(sound.taps, 2);
}

TEST_F(ButtonFeelTest, APressedButtonSinksAndSpringsBack) {
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Button", nullptr);
    auto* button = go->AddComponent<engine::Button>();
    auto* press = go->AddComponent<ButtonPressScale>();
    button->OnPointerDown({});
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(press->Scale(), press->pressedScale);
    EXPECT_FLOAT_EQ(go->transform().LocalScale().x, press->pressedScale);
    button->OnPointerUp({});
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(go->transform().LocalScale().x, 1.f);
    button->interactable = false;
    button->OnPointerDown({});
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(press->Scale(), 1.f) << "a button that cannot be pressed does not sink";
}

// The control it follows may come after it and go before it: each frame it answers to
// the one its object holds then.
TEST_F(ButtonFeelTest, ThePressScaleFollowsAControlAddedAfterItAndLetsGoOfOneRemoved) {
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Button", nullptr);
    auto* press = go->AddComponent<ButtonPressScale>();
    tw.RunFor(0.2);
    EXPECT_FLOAT_EQ(press->Scale(), 1.f) << "nothing to press yet";
    auto* button = go->AddComponent<engine::Button>();
    button->OnPointerDown({});
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(press->Scale(), press->pressedScale);
    // No pointer-up reaches this button, so the scale has to return to 1 because the button is
    // gone, not because of a release.
    tw.world().Destroy(button);  // still held down as it goes
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(press->Scale(), 1.f);
    auto* again = go->AddComponent<engine::Button>();
    again->OnPointerDown({});
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(go->transform().LocalScale().x, press->pressedScale);
}

}  // namespace
