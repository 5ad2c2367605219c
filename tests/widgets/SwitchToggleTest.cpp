// The sliding switch and the toggles that wrap the engine's.
#include "widgets/SwitchToggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

using engine::GameObject;

TEST(SwitchToggleTest, AClickSlidesTheKnobThenShowsTheStateAndTellsOnce) {
    TestWorld tw;
    // Built inactive, so that the button, the knob and both images are assigned before the switch
    // is enabled.
    GameObject* go = engine::CreateUIObject(tw.world(), "Switch", nullptr, false);
    auto* sw = go->AddComponent<SwitchToggle>();
    sw->button = go->AddComponent<engine::Button>();
    sw->knob =
        engine::CreateUIObject(tw.world(), "Knob", go)->GetComponent<engine::RectTransform>();
    sw->onImage = engine::CreateUIObject(tw.world(), "On", go);
    sw->offImage = engine::CreateUIObject(tw.world(), "Off", go);
    // On lies to the left of off here, so a knob sliding towards on has a falling x.
    sw->onX = -40;
    sw->offX = 40;
    std::vector<bool> told;
    sw->OnValueChange.Add([&](bool on) { told.push_back(on); });
    go->SetActive(true);
    EXPECT_FLOAT_EQ(sw->moveDuration, 0.5f);

    // 0.6 s is more than the slide's 0.5 s, so the event has had its chance to fire and the images
    // already show the final state.
    sw->Init(false);
    tw.RunFor(0.6);
    EXPECT_TRUE(told.empty()) << "Init slides without the event";
    EXPECT_FLOAT_EQ(sw->knob->anchoredPosition.x, 40);
    EXPECT_FALSE(sw->onImage->activeSelf());

    // The state changes with the press itself, while the images and the event wait until the knob
    // arrives. Code that asks IsOn() during a slide gets the new state.
    sw->button->Press();
    EXPECT_TRUE(sw->IsOn());
    tw.RunFor(0.25);
    EXPECT_LT(sw->knob->anchoredPosition.x, 40);
    EXPECT_GT(sw->knob->anchoredPosition.x, -40) << "still sliding";
    EXPECT_TRUE(told.empty()) << "told only once there";
    EXPECT_FALSE(sw->onImage->activeSelf());
    tw.RunFor(0.3);
    EXPECT_FLOAT_EQ(sw->knob->anchoredPosition.x, -40);
    EXPECT_EQ(told, (std::vector<bool>{true}));
    EXPECT_TRUE(sw->onImage->activeSelf());
    EXPECT_FALSE(sw->offImage->activeSelf());

    // A second click half way: the slide turns back and only the last state is told.
    sw->button->Press();
    // The knob is still on its way to off at 0.2 of 0.5 s. The second press cancels that arrival,
    // so no false is told, only one more true when the knob is back at -40.
    tw.RunFor(0.2);
    sw->button->Press();
    tw.RunFor(0.6);
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
    EXPECT_FLOAT_EQ(sw->knob->anchoredPosition.x, -40);
}

TEST(SwitchToggleTest, TheCustomGroupTellsTheIndexOfTheToggleTurnedOn) {
    TestWorld tw;
    GameObject* root = engine::CreateUIObject(tw.world(), "Group", nullptr, false);
    auto* group = root->AddComponent<CustomToggleGroup>();
    // The engine's group keeps a single toggle on and turns the others off. The custom group only
    // reports, giving a toggle's place in its own list as the index.
    auto* engineGroup = root->AddComponent<engine::ToggleGroup>();
    std::vector<CustomToggleButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = engine::CreateUIObject(tw.world(), "Toggle", root);
        auto* t = go->AddComponent<engine::Toggle>();
        t->group = engineGroup;
        auto* b = go->AddComponent<CustomToggleButton>();
        b->toggle = t;
        buttons.push_back(b);
        group->toggles.push_back(b);
    }
    std::vector<int> indexes;
    group->OnToggleChange.Add([&](int i) { indexes.push_back(i); });
    std::vector<bool> second;
    // A button tells both ways, on and off, while the group tells only the toggle turned on.
    // Selecting 2 after 1 therefore gives this button a false but adds just one index.
    buttons[1]->OnChange.Add([&](bool on, CustomToggleButton* b) {
        EXPECT_EQ(b, buttons[1]);
        second.push_back(on);
    });
    root->SetActive(true);
    group->SelectToggle(1);
    group->SelectToggle(2);
    // An index outside the three toggles is ignored: nothing is told and toggle 2 stays the last
    // one reported.
    group->SelectToggle(7);  // no such toggle
    EXPECT_EQ(indexes, (std::vector<int>{1, 2}));
    EXPECT_EQ(second, (std::vector<bool>{true, false})) << "the group turned it off";
    // Disabling ends the group's listening to its buttons, so the selection below adds no third
    // index.
    root->SetActive(false);
    group->SelectToggle(0);
    EXPECT_EQ(indexes.size(), 2u) << "switched off, it listens no more";
}

}  // namespace
