/*
 * Builds small UI trees in a test world and checks canvas scaling, anchored rectangles, raycasts,
 * pointer controls and layout groups. The fixture gives each test one canvas on a half-size
 * screen; tests place panels in canvas units, y up from the bottom left, and Px turns those points
 * into the screen pixels that input takes. Scale, rectangles and raycasts are asked for directly
 * after a change, while clicks, typed text and layouts take effect when the world steps, so a step
 * has to come between such a change and its check.
 */
#include "engine/UI.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.engine().screen() = {540, 960, 160};  // half the reference: 0.5 px per canvas unit
        // Made inactive, so the Canvas component is in place before the object wakes.
        canvasObj = engine::CreateUIObject(tw.world(), "Canvas", nullptr, false);
        canvas = canvasObj->AddComponent<engine::Canvas>();
        canvasObj->SetActive(true);
    }
    // Both anchors become the same point of the parent, so size is the panel's real size. The
    // pivot stays at its default, the centre: anchor {0.5, 0.5} with pos {100, 0} and width 200
    // spans x 540 to 740 on the 1080-wide canvas.
    GameObject* Panel(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* go = engine::CreateUIObject(tw.world(), name, parent);
        go->GetComponent<RectTransform>()->SetFixed(anchor, pos, size);
        return go;
    }
    // Screen pixel at a canvas point.
    Vec2 Px(Vec2 canvasPoint) { return canvas->CanvasToScreen(canvasPoint); }
    // Moves, presses and releases, with a step after each, so the world sees three separate states
    // of the pointer instead of just the last one. The handlers have run by the time this returns.
    void Click(Vec2 canvasPoint) {
        auto& in = tw.engine().input();
        in.SetPointerPosition(Px(canvasPoint));
        tw.Step();
        in.SetPointerDown(true);
        tw.Step();
        in.SetPointerDown(false);
        tw.Step();
    }

    TestWorld tw;
    GameObject* canvasObj = nullptr;
    engine::Canvas* canvas = nullptr;
};

// The factor is kept between asks: each change of the screen or the scaler's settings
// after a first ask still shows in the next.
TEST_F(UITest, TheCanvasScaleFollowsTheScreenAndItsSettingsAfterEachAsk) {
    // Up to the sixth row each one changes a single input from the row before: width, match,
    // reference, match, height. The last changes them all. A kept factor that misses one kind of
    // change therefore fails at its own row. The two ratios are blended as powers, not averaged:
    // in the second row they are 1080 / 1080 = 1 and 960 / 1920 = 0.5, and halfway gives sqrt(1 *
    // 0.5) = 0.7071, where an average would give 0.75.
    struct Case {
        int width, height;
        Vec2 reference;
        float match;
        float expect;
    } cases[] = {
        {540, 960, {1080, 1920}, 0.5f, 0.5f},
        {1080, 960, {1080, 1920}, 0.5f, 0.70710677f},  // wider: between 1 and 0.5
        {1080, 960, {1080, 1920}, 0.f, 1.f},           // matching the width
        {1080, 960, {540, 1920}, 0.f, 2.f},
        {1080, 960, {540, 1920}, 1.f, 0.5f},  // matching the height
        {1080, 1920, {540, 1920}, 1.f, 1.f},
        {540, 960, {1080, 1920}, 0.5f, 0.5f},  // back where it began
    };
    for (const Case& c : cases) {
        tw.engine().screen() = {c.width, c.height, 160};
        canvas->referenceResolution = c.reference;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.expect) << c.width << "x" << c.height;
        // The canvas is the screen measured in its own units: 1080 pixels at 0.7071 are about 1527
        // units.
        EXPECT_FLOAT_EQ(canvas->CanvasRect().width, static_cast<float>(c.width) / c.expect);
    }
}

TEST_F(UITest, RectsFollowAnchorsPivotsAndTheCanvasScaler) {
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->CanvasRect().Size(), (Vec2{1080, 1920}));
    // sizeDelta is added to the span between the anchors. In the stretched row that is 1080 - 40 =
    // 1040, centred by the pivot, so x is 20. In the corner row the top edge lies 20 below 1920,
    // and a height of 50 puts y at 1850.
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect expect;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 1850, 100, 50}},    // top-left corner
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 120}, {20, 30, 1040, 120}},  // stretched across
                                                                                // the bottom
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},     // fills the parent
    };
    for (auto& c : cases) {
        GameObject* go = engine::CreateUIObject(tw.world(), "p", canvasObj);
        auto* r = go->GetComponent<RectTransform>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.pos;
        r->sizeDelta = c.size;
        // Asked without a step in between, so the answer has to come from the fields as they now
        // stand.
        const Rect got = r->WorldRect();
        EXPECT_NEAR(got.x, c.expect.x, 1e-3);
        EXPECT_NEAR(got.y, c.expect.y, 1e-3);
        EXPECT_NEAR(got.width, c.expect.width, 1e-3);
        EXPECT_NEAR(got.height, c.expect.height, 1e-3);
    }
}

TEST_F(UITest, ClicksReachTheTopmostControlAndTheUIHidesTheBattlefield) {
    int back = 0, front = 0, shape = 0;
    // The image gives the button an area that raycasts can hit. The counter is a local of the
    // test, held by pointer, so it must outlive the last click.
    auto button = [&](GameObject* go, int* counter) {
        auto* b = go->AddComponent<engine::Button>();
        b->targetGraphic = go->AddComponent<engine::Image>();
        b->onClick.Add([counter] { ++*counter; });
        return b;
    };
    button(Panel("back", canvasObj, {0.5f, 0.5f}, {0, 0}, {400, 400}), &back);
    button(Panel("front", canvasObj, {0.5f, 0.5f}, {100, 0}, {200, 200}),
           &front);  // later sibling: on top
    // x 690 lies in both panels, back from 340 to 740 and front from 540 to 740, and front alone
    // may count it. x 390 lies in back alone.
    Click({540 + 150, 960});
    Click({540 - 150, 960});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);

    // A battlefield shape under the panel gets nothing; beside it, it does.
    tw.world().CreateGameObject("cam")->AddComponent<engine::Camera>();
    // Counts presses, not finished clicks, so one Click adds one.
    struct Shape : engine::Component, engine::IPointerDownHandler {
        int* n;
        explicit Shape(int* c) : n(c) {}
        void OnPointerDown(const engine::PointerEventData&) override { ++*n; }
    };
    GameObject* s = tw.world().CreateGameObject("shape");
    s->AddComponent<engine::BoxCollider2D>(Vec2{20, 20});
    s->AddComponent<Shape>(&shape);
    // Inside back but left of front; the shape lies under this point too, and the panel must keep
    // the press from it.
    Click({440, 960});
    EXPECT_EQ(shape, 0);
    // Below back, whose lower edge is at y 760, so no UI is in the way.
    Click({540, 300});
    EXPECT_EQ(shape, 1);

    // A group that does not block lets presses through; an uninteractable one blocks without
    // clicking.
    auto* group = canvasObj->AddComponent<engine::CanvasGroup>();
    // The group sits on the canvas object and so governs both buttons.
    group->interactable = false;
    Click({540 + 150, 960});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(shape, 1) << "an uninteractable group still blocks";
    group->blocksRaycasts = false;
    Click({540 + 150, 960});
    EXPECT_EQ(shape, 2) << "a group that does not block lets the press through";
    group->alpha = 0.5f;
    auto* plain =
        Panel("plain", canvasObj, {0.5f, 0.5f}, {0, 0}, {10, 10})->AddComponent<engine::Image>();
    // The image's own alpha is 1, so the group's 0.5 is what remains.
    EXPECT_FLOAT_EQ(plain->EffectiveColor().a, 0.5f);
}

// What a raycast finds, against the graphics' own answers asked one by one: the last
// drawn target whose rectangle holds the point. Nested and scaled panels, a group above
// that lets presses through, one that blocks again below it, a graphic that is no target
// and a hidden branch, over a grid of points.
TEST_F(UITest, RaycastsFindTheTopTargetThroughNestedScaledPanelsAndGroups) {
    // Panels must be added here in the order they are drawn, a parent before its children and
    // siblings in turn, because the expected answer is the last match in this list.
    std::vector<engine::Graphic*> drawOrder;  // later ones on top
    auto image = [&](GameObject* go) {
        auto* g = go->AddComponent<engine::Image>();
        drawOrder.push_back(g);
        return g;
    };
    GameObject* outer = Panel("outer", canvasObj, {0.5f, 0.5f}, {-100, 50}, {700, 900});
    outer->transform().SetLocalScale({1.25f, 0.8f, 1});
    image(outer);
    GameObject* passing = Panel("passing", outer, {0, 0}, {150, 200}, {300, 400});
    // This panel has no graphic; its group makes points on ghost fall through to outer.
    passing->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    image(Panel("ghost", passing, {0.5f, 0.5f}, {0, 0}, {200, 200}));
    GameObject* inner = Panel("inner", outer, {1, 1}, {-200, -150}, {350, 250});
    // Scales multiply down the tree: inner ends at 1.25 * 0.5 = 0.625 across and 0.8 * 1.5 = 1.2
    // up, so its 350 by 250 covers about 219 by 300 canvas units.
    inner->transform().SetLocalScale({0.5f, 1.5f, 1});
    image(inner);
    // Points on deep have to find inner behind it.
    image(Panel("deep", inner, {0, 0}, {60, 40}, {120, 90}))->raycastTarget = false;
    image(Panel("deeper", inner, {1, 0.5f}, {-40, 0}, {80, 60}));
    GameObject* hidden = Panel("hidden", outer, {0.5f, 0.5f}, {0, 0}, {500, 500});
    image(hidden);
    // It lies over the middle of outer and is drawn last, so it would take those points if
    // inactive objects were counted.
    hidden->SetActive(false);

    int hits = 0, checked = 0;
    for (float x = 0; x <= 1080; x += 30) {
        for (float y = 0; y <= 1920; y += 30) {
            engine::Graphic* expected = nullptr;
            // No break at the first match: a later graphic replaces an earlier one, which leaves
            // the topmost.
            for (engine::Graphic* g : drawOrder) {
                if (g->gameObject().activeInHierarchy() && g->Raycastable() &&
                    g->rect()->WorldRect().Contains({x, y}))
                    expected = g;
            }
            ASSERT_EQ(engine::RaycastUI(tw.world(), Px({x, y})), expected) << x << ", " << y;
            hits += expected != nullptr;
            ++checked;
        }
    }
    // Without this the test could pass with null on both sides throughout. The grid has 37 * 65 =
    // 2405 points, and outer alone covers about 30 percent of the canvas.
    EXPECT_GT(hits, checked / 10) << "the panels cover part of the grid";
}

TEST_F(UITest, TogglesSlidersScrollsFieldsAndDropdownsRespondToThePointer) {
    GameObject* groupObj = Panel("group", canvasObj, {0.5f, 0.5f}, {0, 600}, {10, 10});
    auto* group = groupObj->AddComponent<engine::ToggleGroup>();
    engine::Toggle* toggles[2];
    for (int i = 0; i < 2; ++i) {
        GameObject* t =
            Panel("toggle", canvasObj, {0.5f, 0.5f}, {i * 300.f - 150, 700}, {200, 100});
        // The toggle needs a graphic for the pointer to find it.
        t->AddComponent<engine::Image>();
        toggles[i] = t->AddComponent<engine::Toggle>();
        toggles[i]->group = group;
    }
    tw.Step();
    Click({540 - 150, 960 + 700});
    EXPECT_TRUE(toggles[0]->isOn());
    Click({540 + 150, 960 + 700});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn()) << "one toggle of a group is on";

    GameObject* sliderObj = Panel("slider", canvasObj, {0.5f, 0.5f}, {0, 400}, {800, 60});
    sliderObj->AddComponent<engine::Image>();
    auto* slider = sliderObj->AddComponent<engine::Slider>();
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // The slider runs from x 140 to 940, so this is 600 of 800 along: 0.75 of 10 is 7.5, which
    // whole numbers round to 8.
    Click({540 - 400 + 600, 960 + 400});
    EXPECT_EQ(slider->value(), 8);

    GameObject* fieldObj = Panel("field", canvasObj, {0.5f, 0.5f}, {0, 200}, {600, 100});
    fieldObj->AddComponent<engine::Image>();
    auto* field = fieldObj->AddComponent<engine::InputField>();
    // "héllo" takes exactly 6 bytes, since é is two, so the space after it is the first character
    // refused.
    field->characterLimit = 6;
    // Typed text goes to the focused field, and the click gives it focus.
    Click({540, 960 + 200});
    ASSERT_TRUE(field->isFocused());
    tw.engine().input().TextEvent("héllo world");
    tw.Step();
    EXPECT_EQ(field->text(), "héllo") << "the limit counts bytes but never splits a character";
    tw.engine().input().KeyEvent(engine::Key::Backspace, true);
    tw.Step();
    EXPECT_EQ(field->text(), "héll");

    GameObject* view = Panel("scroll", canvasObj, {0.5f, 0.5f}, {0, -600}, {400, 400});
    view->AddComponent<engine::Image>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    GameObject* content = Panel("content", view, {0.5f, 1}, {0, 0}, {400, 1000});
    // With anchor and pivot both at the top, an anchored y of 0 means the content's top meets the
    // view's. The scroll range is 1000 - 400 = 600.
    content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    scroll->content = content->GetComponent<RectTransform>();
    tw.Drag(Px({540, 960 - 700}), Px({540, 960 - 500}));  // no camera: gestures are in pixels
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 200, 1e-3) << "dragged up by 200 canvas units";
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 200.f / 600, 1e-4);
    // A pull of 800 down against the 200 scrolled so far, which has to stop at 0 and not reach
    // -600.
    tw.Drag(Px({540, 960 - 500}),
            Px({540, 960 - 1300}));  // pulled far down, past the top of the content
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 0, 1e-3) << "held inside the scroll range";

    GameObject* ddObj = Panel("dropdown", canvasObj, {0.5f, 0.5f}, {0, -200}, {400, 90});
    ddObj->AddComponent<engine::Image>();
    auto* dd = ddObj->AddComponent<engine::Dropdown>();
    dd->options = {"English", "Deutsch", "中文"};
    // No option has this index, so a 2 later shows that the handler ran.
    int chosen = -1;
    dd->onValueChanged.Add([&](int v) { chosen = v; });
    Click({540, 960 - 200});
    ASSERT_TRUE(dd->IsShown());
    // 45 goes from the button's middle to its lower edge, and twice 90 passes two items. The point
    // also lies within the scroll view, so the open list has to be on top of it.
    Click({540, 960 - 200 - 45 - 90 * 2});  // the third item below the button
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(dd->IsShown());
}

// Switching a toggle off tells its handlers while the group walks its toggles; a
// handler that brings new toggles into the group must not pull the list away.
TEST_F(UITest, AToggleHandlerThatAddsTogglesToItsGroupLeavesOneOn) {
    GameObject* groupObj = Panel("group", canvasObj, {0.5f, 0.5f}, {0, 600}, {10, 10});
    auto* group = groupObj->AddComponent<engine::ToggleGroup>();
    engine::Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        GameObject* t =
            Panel("toggle", canvasObj, {0.5f, 0.5f}, {i * 300.f - 300, 700}, {200, 100});
        toggles[i] = t->AddComponent<engine::Toggle>();
        // The toggle is already awake here, so setting the group does not yet put it on the
        // group's list; switching it on does.
        toggles[i]->group = group;
    }
    tw.Step();
    toggles[0]->SetIsOn(true);
    int offs = 0;
    toggles[0]->onValueChanged.Add([&](bool on) {
        if (on) return;
        ++offs;
        // So many joins in the middle of the walk can make the list move its storage, which would
        // leave a position held by the group pointing at freed memory.
        for (int i = 0; i < 20; ++i) {
            GameObject* late = engine::CreateUIObject(tw.world(), "late", canvasObj, false);
            late->AddComponent<engine::Toggle>()->group = group;
            late->SetActive(true);  // joins the group as it wakes
        }
    });
    // Switches the first toggle off through the group, which runs the handler above before this
    // call returns.
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(offs, 1);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    int on = 0;
    for (engine::Toggle* t : group->toggles) on += t->isOn();
    EXPECT_EQ(on, 1);
    // The 20 late toggles and the two that were switched on.
    EXPECT_EQ(group->toggles.size(), 22u)
        << "the first toggle joined when switched on, the middle one never";
}

TEST_F(UITest, LayoutGroupsStackChildrenAndFittersSizeToThem) {
    GameObject* list = Panel("list", canvasObj, {0.5f, 1}, {0, 0}, {500, 10});
    auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
    layout->paddingTop = 10;
    layout->spacing = 5;
    list->AddComponent<engine::ContentSizeFitter>();
    for (int i = 0; i < 3; ++i) Panel("row", list, {0, 1}, {0, 0}, {200, 50});
    tw.Step();
    // Padding 10, three rows of 50 and two gaps of 5 make 170, replacing the height of 10 the list
    // began with.
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 10 + 3 * 50 + 2 * 5);
    const Rect top = list->GetComponent<RectTransform>()->WorldRect();
    const Rect third = list->Children()[2]->GetComponent<RectTransform>()->WorldRect();
    // Two rows with their gaps, 55 each, come before the third, so its top is 120 below the
    // list's.
    EXPECT_FLOAT_EQ(top.Max().y - third.Max().y, 10 + 2 * 55);

    GameObject* grid = Panel("grid", canvasObj, {0.5f, 0.5f}, {0, 0}, {330, 10});
    auto* g = grid->AddComponent<engine::GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->cellSpacing = {10, 10};
    for (int i = 0; i < 5; ++i) Panel("cell", grid, {0, 1}, {0, 0}, {1, 1});
    tw.Step();
    // Three columns take 3 * 100 + 2 * 10 = 320 of the 330, and a fourth would need 430. Five
    // cells then fill two rows, 210 high, whatever size the cells had themselves.
    EXPECT_EQ(g->PreferredSize(), (Vec2{320, 210})) << "three columns fit, two rows";
}

TEST_F(UITest, ALayoutLeavesOutARowThatIgnoresItAndPlacesRowsInSiblingOrder) {
    GameObject* list = Panel("list", canvasObj, {0.5f, 1}, {0, 0}, {500, 10});
    list->AddComponent<engine::VerticalLayoutGroup>();
    list->AddComponent<engine::ContentSizeFitter>();
    std::vector<GameObject*> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Panel("row", list, {0, 1}, {0, 0}, {200, 50}));
    auto* lifted = rows[1]->GetComponent<RectTransform>();
    lifted->ignoreLayout = true;
    // A value the layout would not give, so any placing of this row would show.
    lifted->anchoredPosition.y = -999;
    // The two moves turn 0, 1, 2, 3 into 3, 0, 1, 2 and then 3, 1, 2, 0.
    rows[3]->SetSiblingIndex(0);
    rows[0]->SetSiblingIndex(99);  // past the end: the last place
    tw.Step();
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 3 * 50);
    EXPECT_FLOAT_EQ(lifted->anchoredPosition.y, -999) << "the layout left it where it was";
    // The ignored row keeps its sibling place but takes no space: row 2 follows row 3 directly at
    // -50, and row 0 comes at -100.
    const struct {
        int row, sibling;
        float y;
    } cases[] = {{3, 0, 0}, {1, 1, -999}, {2, 2, -50}, {0, 3, -100}};
    for (const auto& c : cases) {
        EXPECT_EQ(rows[c.row]->SiblingIndex(), c.sibling) << "row " << c.row;
        EXPECT_FLOAT_EQ(rows[c.row]->GetComponent<RectTransform>()->anchoredPosition.y, c.y)
            << "row " << c.row;
    }
}

}  // namespace
