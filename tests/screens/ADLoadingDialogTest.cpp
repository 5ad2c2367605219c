/*
 * Runs the ad loading dialog on simulated time and checks its progress curve, its closing and its
 * dotted label. The dialog reaches its label and bar through small interfaces, which are replaced
 * here by plain structs that record what they are told. Both controls are optional, and the dialog
 * has to run its full course without them.
 */
#include "screens/ADLoadingDialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "services/RecordingADHost.h"

namespace {

// Starts with a text of its own, so the tests can see that the dots are appended to whatever the
// label held at first.
struct Label : ADLoadingDialog::ILabel {
    std::string text = "<loading>";
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

// A target of -1 means the bar was never touched, since a reset sets it to 0.
struct Bar : ADLoadingDialog::IProgressBar {
    int resets = 0;
    float target = -1;
    void ResetToEmpty() override {
        ++resets;
        target = 0;
    }
    void MoveTowards(float t) override { target = t; }
};

class ADLoadingDialogTest : public ::testing::Test {
protected:
    ADLoadingDialogTest() {
        ADHost::Install(std::make_unique<RecordingADHost>(calls));
        tw.world().CreateGameObject("Dialogs")->AddComponent<Veyloft::Dialog::DialogManager>();
        auto* go = tw.world().CreateGameObject("ADLoadingDialog", nullptr, false);
        dialog = go->AddComponent<ADLoadingDialog>();
    }
    TestWorld tw;
    std::vector<std::string> calls;
    ADLoadingDialog* dialog = nullptr;
};

TEST_F(ADLoadingDialogTest, BarCreepsToFullAndClosesTheDialog) {
    // Both rounds use the same dialog, so the second also proves that Show starts again from 0
    // after a finished run.
    for (const bool withControls : {true, false}) {
        SCOPED_TRACE(withControls ? "with label and bar" : "without them");
        Bar bar;
        Label label;
        // The dialog keeps bare pointers to these locals, so each round must set them anew before
        // Show.
        dialog->progressBar = withControls ? &bar : nullptr;
        dialog->loadingText = withControls ? &label : nullptr;
        dialog->Show();
        EXPECT_TRUE(dialog->showAnim);
        EXPECT_EQ(dialog->progressValue, 0.f);
        tw.RunFor(4);
        // The bar slows down as it fills: 0.68 in the first 4 s is about 0.17 a second, and the
        // next 3 s add only 0.21, about 0.07 a second.
        EXPECT_NEAR(dialog->progressValue, 0.68f, 0.005f);
        tw.RunFor(3);
        EXPECT_NEAR(dialog->progressValue, 0.89f, 0.005f);
        if (withControls) {
            EXPECT_EQ(bar.resets, 1);
            EXPECT_FLOAT_EQ(bar.target, dialog->progressValue);
        }
        // 4 + 3 + 2.7 puts the clock at 9.7 s, and the next 0.1 s must bring the close.
        tw.RunFor(2.7);
        EXPECT_TRUE(dialog->gameObject().activeSelf()) << "open at 9.7 s";
        tw.RunFor(0.1);
        EXPECT_FALSE(dialog->gameObject().activeSelf()) << "closed by 9.8 s";
        EXPECT_FALSE(dialog->showAnim);
    }
}

TEST_F(ADLoadingDialogTest, LabelCyclesThroughThreeDotsEveryThirtyFrames) {
    Label label;
    dialog->loadingText = &label;
    dialog->Show();
    std::vector<std::string> shown;
    std::vector<std::int64_t> frames;
    // At 30 frames a change, 160 frames hold five changes, enough to see the dots wrap round to
    // none and start again.
    for (int i = 0; i < 160; ++i) {
        const std::string before = label.text;
        tw.Step();
        if (label.text != before) {
            shown.push_back(label.text);
            frames.push_back(tw.engine().time().frameCount());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"<loading>.", "<loading>..", "<loading>...",
                                               "<loading>", "<loading>."}));
    // Only the gaps are compared, so the frame count at which the dialog was shown does not
    // matter.
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 30);
}

}  // namespace
