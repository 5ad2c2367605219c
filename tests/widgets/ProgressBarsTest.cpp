// The width, height and slider bars: each moves to its target at its speed, arrives once
// and reports a full bar.
#include "widgets/ProgressBars.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

struct Counts {
    int overs = 0, stops = 0;
};

TEST(ProgressBarsTest, EachKindMovesAtItsSpeedAndReportsAFullBarOnce) {
    TestWorld tw;
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Bars", nullptr);
    auto* rect = go->GetComponent<engine::RectTransform>();
    // Two bars share this rectangle: one drives its width and the other its height, so they do not
    // disturb each other.
    rect->sizeDelta = {0, 0};
    auto* slider = go->AddComponent<engine::Slider>();
    auto* wide = go->AddComponent<ProgressBar>();
    wide->bar = rect;
    wide->emptyWidthValue = 20;
    wide->fullWidthValue = 220;
    auto* tall = go->AddComponent<ProgressBarVertical>();
    tall->bar = rect;
    tall->fullHeightValue = 50;
    auto* filled = go->AddComponent<ProgressSliderBarFilled>();
    filled->slider = slider;
    ProgressMover* bars[] = {wide, tall, filled};
    Counts counts[3];
    // The index is captured by value because the loop variable is gone by the time the event
    // fires; the counters are captured by reference so that the test sees them change.
    for (int i = 0; i < 3; ++i) bars[i]->OnProgressOver.Add([&counts, i] { ++counts[i].overs; });
    filled->OnProgressStop.Add([&] { ++counts[2].stops; });

    wide->Reset(0.2f);
    tall->Reset(0.2f);
    filled->Reset(0.2f);
    // The width is 20 + 0.2 * 200 = 60, and the height 0.2 * 50 = 10.
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 60) << "a fifth of the way from 20 to 220";
    EXPECT_FLOAT_EQ(rect->sizeDelta.y, 10);
    for (ProgressMover* b : bars) b->UpdateProgress(0.5f);
    tw.RunFor(0.2);
    for (ProgressMover* b : bars) {
        EXPECT_NEAR(b->CurrentPercentage(), 0.4f, 0.02f) << "0.2 s at speed 1";
        EXPECT_TRUE(b->enabled());
    }
    // The way from 0.2 to 0.5 takes 0.3 s; 0.35 s have now run, so the bars have arrived and
    // switched themselves off.
    tw.RunFor(0.15);
    for (ProgressMover* b : bars) {
        EXPECT_FLOAT_EQ(b->CurrentPercentage(), 0.5f);
        EXPECT_FALSE(b->enabled()) << "at rest once there";
    }
    EXPECT_EQ(counts[2].stops, 1);
    for (const Counts& c : counts) EXPECT_EQ(c.overs, 0) << "half is not full";

    // The target is limited to 1, so the width ends at 220 and not beyond. The bars were disabled
    // at rest, so UpdateProgress also has to wake them.
    for (ProgressMover* b : bars) b->UpdateProgress(2.f);  // more than full is full
    tw.RunFor(1);
    for (const Counts& c : counts) EXPECT_EQ(c.overs, 1);
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 220);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(counts[2].stops, 2);
}

}  // namespace
