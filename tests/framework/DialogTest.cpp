/*
 * Checks how dialogs are loaded, stacked, opened, closed and cleared, along with the yes/no dialog
 * and the fade transition. Each test starts with a fresh world in which template builders are
 * registered by path and a manager component is created. Asking the manager for a dialog type runs
 * the matching builder and hands the dialog back closed; Activate and Deactivate then move it in
 * and out of the manager's active list and draw its sorting order from a shared counter. Timing is
 * driven by stepping the world, so fades and delayed closes are observed at chosen moments.
 */
#include "framework/Dialog.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "engine/UIControls.h"
#include "framework/JobManager.h"

namespace {

using namespace Veyloft::Dialog;

// Three separate types are needed because a dialog is looked up by its type name, which is also
// the last part of its template path, as in "Dialogs/PlainDialog". The behaviour differs only
// through the fields the builder sets.
struct PlainDialog : Dialog {};
struct AnimatedDialog : Dialog {};
struct TopDialog : Dialog {};

// A dialog template: root with the dialog, a canvas child with a mask, a close button.
template <class T>
void BuildDialog(engine::GameObject& root, bool animated, bool topside) {
    // The dialog component sits on the root object, so activeSelf() on its gameObject tells
    // whether the whole dialog is switched on.
    auto* dialog = root.AddComponent<T>();
    engine::GameObject* canvasObj = engine::CreateUIObject(root.world(), "Canvas", &root);
    canvasObj->AddComponent<engine::Canvas>();
    engine::GameObject* mask = engine::CreateUIObject(root.world(), "Mask", canvasObj);
    mask->GetComponent<engine::RectTransform>()->SetStretch();
    // The mask's image has to be in _allMask, since the fade test reads its alpha through that
    // list.
    dialog->_allMask.push_back(mask->AddComponent<engine::Image>());
    engine::GameObject* close = engine::CreateUIObject(root.world(), "Close", canvasObj);
    close->AddComponent<engine::Image>();
    dialog->_closeButton = close->AddComponent<engine::Button>();
    // The animator is what separates the two ways of closing: without one Deactivate switches the
    // object off at once, with one the object stays on for about a second.
    if (animated) dialog->_animator = root.AddComponent<DialogAnimator>();
    dialog->_showTopside = topside;
}

class DialogTest : public ::testing::Test {
protected:
    // The lambdas only describe how to build a dialog; they run later, when the manager loads one.
    // Each path must end in the type's name, or GetDialog for that type will not find its
    // template.
    void SetUp() override {
        auto& w = tw.world();
        w.RegisterTemplate("Dialogs/PlainDialog", [](engine::GameObject& r) {
            BuildDialog<PlainDialog>(r, false, false);
        });
        w.RegisterTemplate("Dialogs/AnimatedDialog", [](engine::GameObject& r) {
            BuildDialog<AnimatedDialog>(r, true, false);
        });
        w.RegisterTemplate("Dialogs/TopDialog",
                           [](engine::GameObject& r) { BuildDialog<TopDialog>(r, false, true); });
        // This dialog has its own builder because it needs two buttons and a text in place of the
        // mask and the close button.
        w.RegisterTemplate("Dialogs/YesNoDialog", [](engine::GameObject& r) {
            auto* d = r.AddComponent<YesNoDialog>();
            engine::GameObject* canvas = engine::CreateUIObject(r.world(), "Canvas", &r);
            canvas->AddComponent<engine::Canvas>();
            // Capturing r and canvas by reference is fine here because the helper is called only
            // while this builder is still running.
            auto button = [&](const char* name) {
                engine::GameObject* b = engine::CreateUIObject(r.world(), name, canvas);
                b->AddComponent<engine::Image>();
                return b->AddComponent<engine::Button>();
            };
            d->_btnOk = button("Ok");
            d->_btnNo = button("No");
            d->_text =
                engine::CreateUIObject(r.world(), "Text", canvas)->AddComponent<engine::Text>();
        });
        engine::GameObject* host = w.CreateGameObject("Managers");
        host->AddComponent<JobManager>();
        manager = host->AddComponent<DialogManager>();
    }
    // Reads the order from the canvas itself, so the tests check what was applied to it and not
    // just the manager's counter.
    int Order(Dialog* d) { return d->FixedGetCanvas()->sortingOrder; }
    std::size_t Listed() { return manager->ListActiveDialog().size(); }

    TestWorld tw;
    DialogManager* manager = nullptr;
};

// The counter starts at 100 and moves by one with each opening. Plain gets 101, the top-side
// dialog uses up 102 but shows at 900, animated gets 103, and plain gets 104 when opened again.
TEST_F(DialogTest, DialogsLoadOnceAndEachOpeningSortsOnTop) {
    auto* plain = manager->GetDialog<PlainDialog>();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->gameObject().activeSelf()) << "returned closed";
    EXPECT_EQ(manager->GetDialog<PlainDialog>(), plain);
    // The load is counted in the log: two GetDialog calls must leave a single load line, so the
    // second call returned the dialog already built.
    int loads = 0;
    for (auto& l : tw.log().Lines())
        loads += l.text.find("Load PlainDialog from Dialogs/PlainDialog") != std::string::npos;
    EXPECT_EQ(loads, 1);

    auto* top = manager->GetDialog<TopDialog>();
    auto* animated = manager->GetDialog<AnimatedDialog>();
    plain->Activate();
    EXPECT_EQ(Order(plain), 101);
    top->Activate();
    EXPECT_EQ(Order(top), 900) << "top-side while the counter still advances";
    animated->Activate();
    EXPECT_EQ(Order(animated), 103);
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "Show dialog  canvas sorting order 103"));
    // Closing first is required, because Activate on a dialog that is still open is refused with a
    // warning and would not give it a new order.
    plain->Deactivate();
    plain->Activate();
    EXPECT_EQ(Order(plain), 104) << "re-opening brings it to the top";

    // A repeated Activate must not list the dialog twice: plain, top and animated still make three
    // entries.
    plain->Activate();
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "Activate too many times."));
    EXPECT_EQ(Listed(), 3u);
    EXPECT_TRUE(manager->IsActive<PlainDialog>());
}

// Closing has two stages. Deactivate runs OnClose straight away, while the object stays active
// until about a second has passed.
TEST_F(DialogTest, AnimatedCloseWaitsASecondAndOnCloseRunsOncePerClose) {
    auto* d = manager->GetDialog<AnimatedDialog>();
    int closes = 0;
    d->OnClose = [&] { ++closes; };
    d->Activate();
    d->Deactivate();
    EXPECT_EQ(closes, 1) << "at once, before the switch-off";
    EXPECT_TRUE(d->gameObject().activeSelf());
    tw.RunFor(0.5);
    // Half a second into the close the dialog still counts as open, so this call is refused and
    // does not cancel the closing.
    d->Activate();
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "Activate too many times.")) << "still closing";
    // 0.5 + 0.6 = 1.1 seconds after Deactivate, just past the one-second wait, the object is off
    // and has left the active list.
    tw.RunFor(0.6);
    EXPECT_FALSE(d->gameObject().activeSelf());
    EXPECT_EQ(Listed(), 0u);
    // The second opening sets no new OnClose, so the count stays at 1. A caller that wants the
    // callback on each close must assign it again each time.
    d->Activate();
    d->Deactivate();
    EXPECT_EQ(closes, 1) << "OnClose was cleared after the first close";
    // The delayed close has to run out first. Only then is the dialog off the list, so that the
    // next Deactivate finds nothing to close and warns.
    tw.RunFor(1.1);
    d->Deactivate();
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "Deactivate no contain dialog."));
}

// Opening gives the dialog's canvas the UI camera, which the dialog records; a camera
// that goes away is not held on to.
TEST_F(DialogTest, OpeningGivesTheCanvasTheUICamera) {
    auto* uiCamera = tw.world().CreateGameObject("UICamera")->AddComponent<UICamera>();
    auto* camera = tw.world().CreateGameObject("Camera")->AddComponent<engine::Camera>();
    uiCamera->SetCamera(camera);
    auto* plain = manager->GetDialog<PlainDialog>();
    engine::Canvas* canvas = plain->FixedGetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Loading a dialog does not assign the camera; that happens in Activate, so a dialog that was
    // never opened has none.
    EXPECT_EQ(canvas->WorldCamera(), nullptr);
    plain->Activate();
    EXPECT_EQ(canvas->WorldCamera(), camera);
    EXPECT_EQ(plain->Camera(), camera);

    auto* other = tw.world().CreateGameObject("Other")->AddComponent<engine::Camera>();
    // Setting the camera on the dialog must reach its canvas too, replacing the one given at
    // opening.
    plain->SetCamera(other);
    EXPECT_EQ(canvas->WorldCamera(), other);
    tw.world().Destroy(&other->gameObject());
    // Destroy takes effect at the end of the frame, so a step is needed before the canvas and the
    // dialog can report the camera as gone.
    tw.Step();
    EXPECT_EQ(canvas->WorldCamera(), nullptr);
    EXPECT_EQ(plain->Camera(), nullptr);
}

TEST_F(DialogTest, MasksFadeInAndTheCloseButtonCloses) {
    auto* d = manager->GetDialog<PlainDialog>();
    d->Activate();
    // The fade starts from fully transparent within Activate itself, before any frame has run.
    EXPECT_FLOAT_EQ(d->_allMask[0]->color.a, 0.f);
    // 0.6 seconds is enough for the fade to finish. It ends at 0.8, not 1, so the mask stays
    // partly see-through; the tolerance absorbs rounding in the stepped fade.
    tw.RunFor(0.6);
    EXPECT_NEAR(d->_allMask[0]->color.a, 0.8f, 1e-3);
    d->_closeButton->Press();
    // No frame is run between the press and this check: this dialog has no animator, so it closes
    // within the press.
    EXPECT_FALSE(d->gameObject().activeSelf());
}

// Clearing drops closed dialogs and spares open ones. The sorting counter goes back to 100 only
// when no dialog is open, since a reset under an open dialog at 101 would let the next one receive
// the same order.
TEST_F(DialogTest, ClearingKeepsOpenDialogsAndTheCounter) {
    auto* open = manager->GetDialog<PlainDialog>();
    // Loaded but never opened, so it is the one the first clear has to remove.
    manager->GetDialog<TopDialog>();
    open->Activate();
    manager->ClearAllDialog();
    tw.Step();
    EXPECT_TRUE(manager->ContainDialog("PlainDialog"));
    EXPECT_FALSE(manager->ContainDialog("TopDialog"));
    EXPECT_EQ(manager->NowSortingOrder, 101);
    // With the last open dialog closed, the next clear may reset the counter from 101 to 100.
    open->Deactivate();
    manager->ClearAllDialog();
    EXPECT_EQ(manager->NowSortingOrder, 100);
}

TEST_F(DialogTest, YesNoShowsNoOnlyWithACancelAction) {
    auto* d = manager->GetDialog<YesNoDialog>();
    int ok = 0, no = 0;
    // A null cancel action is the signal to hide the No button, leaving a plain message with a
    // single answer.
    d->Show(
        "Quit?", [&] { ++ok; }, nullptr);
    EXPECT_FALSE(d->_btnNo->gameObject().activeSelf());
    EXPECT_EQ(d->_text->text, "Quit?");
    // Pressing a button does two things: it runs the matching action and closes the dialog.
    d->_btnOk->Press();
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(d->gameObject().activeSelf());
    // The same dialog object is used again, so Show has to switch the No button back on after the
    // earlier call hid it.
    d->Show(
        "Again?", [&] { ++ok; }, [&] { ++no; });
    EXPECT_TRUE(d->_btnNo->gameObject().activeSelf());
    d->_btnNo->Press();
    EXPECT_EQ(no, 1);
    // Still 1 from the first round, which shows that pressing No does not run the Ok action.
    EXPECT_EQ(ok, 1);
}

TEST_F(DialogTest, TransitionCoversCallsBackThenUncovers) {
    engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Fade", nullptr);
    canvas->AddComponent<engine::Canvas>();
    // The image is created inactive, so the transition has to switch it on to cover the screen.
    auto* image =
        engine::CreateUIObject(tw.world(), "Image", canvas, false)->AddComponent<engine::Image>();
    auto* transition = canvas->AddComponent<TransitionManager>();
    transition->_transitionImage = image;
    std::vector<std::string> calls;
    // The alpha is recorded inside the callback, so the test sees how opaque the image was at that
    // very moment. std::to_string prints six decimals, so full cover reads "1.000000".
    transition->Transition(
        0.5f, [&] { calls.push_back("covered@" + std::to_string(image->color.a)); }, 0.5f,
        [&] { calls.push_back("done"); }, true);
    EXPECT_EQ(image->color.r, 0.f) << "black";
    // 0.55 seconds is just past the 0.5 second cover, and far enough from the end that the second
    // callback has not run.
    tw.RunFor(0.55);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "covered@1.000000");
    // The total of 1.15 seconds passes both halves (0.5 + 0.5), after which the image is switched
    // off again.
    tw.RunFor(0.6);
    EXPECT_EQ(calls.back(), "done");
    EXPECT_FALSE(image->gameObject().activeSelf());
}

}  // namespace

// Built ahead for a battle: no word of it until it is asked for, kept through the clear
// that follows entering the game, told of once when first asked (as a dialog loaded then
// is), and cleared as any other once used.
TEST_F(DialogTest, APreloadedDialogIsToldOfWhenFirstAskedAndKeptUntilThen) {
    // Dialogs are counted by their load lines, so the same lambda serves the preloaded and the
    // ordinarily loaded dialog.
    const auto loads = [&](const char* name) {
        std::size_t n = 0;
        const std::string line = std::string("Load ") + name + " from Dialogs/" + name;
        for (const auto& l : tw.engine().log().Lines()) n += l.text.find(line) != std::string::npos;
        return n;
    };
    // The manager keys its dialogs by type name, so the same string can be handed to
    // ContainDialog.
    const std::string id = engine::TypeName<PlainDialog>();
    manager->PreloadDialog<PlainDialog>();
    EXPECT_TRUE(manager->ContainDialog(id));
    EXPECT_EQ(loads("PlainDialog"), 0u);
    manager->ClearAllDialog();
    ASSERT_TRUE(manager->ContainDialog(id)) << "kept for its first use";
    ASSERT_NE(manager->GetDialog<PlainDialog>(), nullptr);
    // A second request must not write another load line; the count of 1 below covers both calls.
    manager->GetDialog<PlainDialog>();
    manager->GetDialog<TopDialog>();
    EXPECT_EQ(loads("TopDialog"), 1u);
    EXPECT_EQ(loads("PlainDialog"), 1u) << "told of once, as a dialog loaded then";
    // PlainDialog has been asked for and is not open, so it has lost its protection and goes like
    // any closed dialog. The check needs no step in between, as the manager forgets it within the
    // clear.
    manager->ClearAllDialog();
    EXPECT_FALSE(manager->ContainDialog(id));
}
