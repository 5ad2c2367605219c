/*
 * Plays a toast message through its fade-in, hold and fade-out, and checks that a second message
 * shown midway starts the whole sequence again.
 */
#include "framework/FloatingWindow.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

TEST(FloatingWindowTest, FadesInHoldsFadesOutAndRestartsOnANewMessage) {
    TestWorld tw;
    engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Toast", nullptr);
    canvas->AddComponent<engine::Canvas>();
    auto* toast = canvas->AddComponent<FloatingWindow>();
    // The panel starts inactive, so Show has to switch it on.
    toast->_mainPanel = engine::CreateUIObject(tw.world(), "Panel", canvas, false);
    toast->_mainGroup = toast->_mainPanel->AddComponent<engine::CanvasGroup>();
    toast->_text =
        engine::CreateUIObject(tw.world(), "Text", toast->_mainPanel)->AddComponent<engine::Text>();

    toast->Show("video_not_ready", 2.0f);
    EXPECT_TRUE(toast->_mainPanel->activeSelf());
    EXPECT_EQ(toast->_text->text, "video_not_ready");
    tw.RunFor(0.55);
    EXPECT_NEAR(toast->_mainGroup->alpha, 1.f, 1e-3);
    tw.RunFor(0.25);
    // The first message asked for a two-second hold and is still showing at this point, 0.8
    // seconds in.
    toast->Show("again", 1.0f);  // restarts from the fade-in
    EXPECT_FLOAT_EQ(toast->_mainGroup->alpha, 0.f);
    tw.RunFor(1.4);
    EXPECT_TRUE(toast->_mainPanel->activeSelf()) << "held for the given second";
    // At 1.6 seconds after the restart the panel is off, while the last text can still be read.
    tw.RunFor(0.2);
    EXPECT_FALSE(toast->_mainPanel->activeSelf());
    EXPECT_EQ(toast->LastText(), "again");
}

}  // namespace
