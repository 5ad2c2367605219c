/*
 * Drives ToggleButton and ToggleGroup through button presses in a test world and compares state,
 * child objects and raised events. The fixture builds each toggle by hand, with its On and Off
 * children, and the tests listen before they call Reset or Init, so that a stray event would be
 * counted. Then they press the button and check that exactly the expected events followed.
 */
#include "widgets/ToggleButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

class ToggleTest : public ::testing::Test {
protected:
    ToggleButton* Make(bool canCancel = false) {
        engine::GameObject* go = engine::CreateUIObject(tw.world(), "Toggle", nullptr);
        auto* t = go->AddComponent<ToggleButton>();
        t->button = go->AddComponent<engine::Button>();
        t->onObj = engine::CreateUIObject(tw.world(), "On", go);
        t->offObj = engine::CreateUIObject(tw.world(), "Off", go);
        t->canCancel = canCancel;
        t->OnDisable();  // pick up the button set after it was enabled
        t->OnEnable();
        return t;
    }
    TestWorld tw;
};

TEST_F(ToggleTest, AClickTurnsOnOrFlipsAndResetRaisesNothing) {
    const struct {
        bool canCancel, start;
        bool after;
        int events;
    } cases[] = {{false, false, true, 1},
                 {false, true, true, 0},
                 {true, true, false, 1},
                 {true, false, true, 1}};
    for (auto c : cases) {
        // Each row gets a new toggle with its own listener, so the counts do not mix. Row {false,
        // true, true, 0} is the press that a toggle without canCancel ignores while on: it stays
        // on and raises nothing.
        ToggleButton* t = Make(c.canCancel);
        int events = 0;
        t->OnChange.Add([&](bool on, ToggleButton* from) {
            ++events;
            EXPECT_EQ(on, c.after);
            EXPECT_EQ(from, t);
        });
        t->Reset(c.start);
        EXPECT_EQ(events, 0) << "Reset is silent";
        EXPECT_EQ(t->onObj->activeSelf(), c.start);
        EXPECT_EQ(t->offObj->activeSelf(), !c.start);
        t->button->Press();
        EXPECT_EQ(t->IsOn(), c.after);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(t->onObj->activeSelf(), c.after) << "the look follows the state";
        EXPECT_EQ(t->offObj->activeSelf(), !c.after);
    }
}

TEST_F(ToggleTest, AGroupKeepsOneOnAndReportsTheIndexOnce) {
    auto* group = engine::CreateUIObject(tw.world(), "Group", nullptr)->AddComponent<ToggleGroup>();
    std::vector<ToggleButton*> toggles = {Make(), Make(), Make()};
    for (ToggleButton* t : toggles) group->AddToggle(t);
    group->AddToggle(toggles[0]);  // twice is once
    ASSERT_EQ(group->Toggles().size(), 3u);
    std::vector<int> reported;
    group->OnToggleChange.Add([&](int i) { reported.push_back(i); });
    // Starting with index 1 on, pressing toggle 2 must turn 1 off and report just {2}: the one
    // switched off adds no report of its own.
    group->Init(1);
    EXPECT_TRUE(reported.empty()) << "Init is silent";
    toggles[2]->button->Press();
    EXPECT_EQ(reported, std::vector<int>{2});
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[1]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(toggles[1]->offObj->activeSelf());
    toggles[2]->button->Press();
    EXPECT_EQ(reported, std::vector<int>{2}) << "pressing the one that is on changes nothing";
}

}  // namespace
