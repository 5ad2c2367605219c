// How a drag on the pager reads, and the pages it turns.
#include "widgets/ScrollHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

// The three answers are independent. The way is the sign of dx, a long drag must pass half the
// view's width, and a fast one needs both enough length and little time. That is why 60 in 0.05 s
// is fast while 49 in the same time and 60 in 0.1 s are not, and why exactly 500 of 1000 is not
// yet long.
TEST(ScrollHelpersTest, ADragReadsByWayLengthAndSpeed) {
    const struct {
        float dx, seconds;
        bool left, longDrag, fast;
    } cases[] = {
        {-60, 0.05f, true, false, true},   // a flick to the left
        {60, 0.05f, false, false, true},   // to the right
        {-49, 0.05f, true, false, false},  // too short for a flick
        {-60, 0.1f, true, false, false},   // too slow
        {-501, 1.f, true, true, false},    // past half of a 1000-wide view
        {-500, 1.f, true, false, false},
    };
    for (const auto& c : cases) {
        const auto s = AssitanceScrollRect::Read(c.dx, c.seconds, 1000);
        EXPECT_EQ(s.left, c.left) << c.dx << " in " << c.seconds;
        EXPECT_EQ(s.longDrag, c.longDrag) << c.dx << " in " << c.seconds;
        EXPECT_EQ(s.fast, c.fast) << c.dx << " in " << c.seconds;
    }
}

// Counts activations, so that the test can tell a page activated once from one activated again by
// a drag that turned nothing.
class CountingPage : public Page {
public:
    int activated = 0;
    void Activate() override { ++activated; }
};

TEST(ScrollHelpersTest, ThePagerTurnsOnePageUnlessTheEndIsShownAndEasesThere) {
    TestWorld tw;
    // Created inactive, so that the scroll, the pages and the listener are all in place when
    // SetActive(true) first enables the pager.
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Pager", nullptr, false);
    auto* scroll = go->AddComponent<AssitanceScrollRect>();
    engine::GameObject* content = engine::CreateUIObject(tw.world(), "Content", go);
    scroll->content = content->GetComponent<engine::RectTransform>();
    scroll->horizontal = true;
    auto* pager = go->AddComponent<ContentSlideRegulator>();
    pager->scroll = scroll;
    pager->pageWidth = 100;
    std::vector<CountingPage*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(go->AddComponent<CountingPage>());
        pager->pages.push_back(pages.back());
    }
    std::vector<int> changes;
    // Added before the pager is enabled, so the empty list checked after the first drag also shows
    // that starting on page 2 is not told as a change.
    pager->OnPageChange.Add([&](int i) { changes.push_back(i); });
    go->SetActive(true);
    EXPECT_EQ(pager->index, 2) << "starts on page 2, here the last";

    // The arguments come in the order left, long, fast. A drag to the left asks for the next page,
    // and there is none after index 2.
    scroll->OnSlideEnd.Invoke(true, false, true);  // a flick to the left on the last page
    EXPECT_TRUE(changes.empty());
    scroll->OnSlideEnd.Invoke(false, false, false);  // short and slow: no turn
    EXPECT_TRUE(changes.empty());
    // Either a long or a fast drag is enough to turn. The index goes from 2 to 1, then to 0, and
    // the third drag stays at 0, which is why only two changes are told.
    scroll->OnSlideEnd.Invoke(false, true, false);  // a long drag to the right
    scroll->OnSlideEnd.Invoke(false, false, true);  // a flick to the right
    scroll->OnSlideEnd.Invoke(false, false, true);  // the first page: no further
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    EXPECT_EQ(pages[1]->activated, 1);
    EXPECT_EQ(pages[0]->activated, 1);

    // The content is put off its place by hand and two seconds are left for easing back. The
    // tolerance of 0.5 is there because an eased motion need not land exactly on its goal.
    scroll->content->anchoredPosition.x = -250;
    tw.RunFor(2);
    EXPECT_NEAR(scroll->content->anchoredPosition.x, pager->RestingX(), 0.5f);
    EXPECT_FLOAT_EQ(pager->RestingX(), -50) << "page 0, half a page in";
}

// A vertical list inside a sideways pager: the first movement of a drag says whose it is.
TEST(ScrollHelpersTest, ADragAcrossTheInnerListsWayGoesWholeToTheViewAroundIt) {
    TestWorld tw;
    engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* outerObj = engine::CreateUIObject(tw.world(), "Pager", canvas);
    outerObj->GetComponent<engine::RectTransform>()->sizeDelta = {500, 500};
    auto* outer = outerObj->AddComponent<engine::ScrollRect>();
    outer->horizontal = true;
    // The outer view moves only sideways, so a vertical share handed to it has no effect.
    outer->vertical = false;
    outer->content = engine::CreateUIObject(tw.world(), "Pages", outerObj)
                         ->GetComponent<engine::RectTransform>();
    // The pages are 1000 wider and the rows below 1500 higher than their views, so the drags of
    // 100 stay well within the bounds and the positions can be compared exactly.
    outer->content->sizeDelta = {1500, 500};
    engine::GameObject* innerObj = engine::CreateUIObject(tw.world(), "List", outerObj);
    innerObj->GetComponent<engine::RectTransform>()->sizeDelta = {500, 500};
    auto* inner = innerObj->AddComponent<SayChildScrollRect>();
    inner->parentScroll = outer;
    inner->content =
        engine::CreateUIObject(tw.world(), "Rows", innerObj)->GetComponent<engine::RectTransform>();
    inner->content->sizeDelta = {500, 2000};
    // Drags are given in screen pixels while content positions are in canvas units. A drag of 100
    // * k pixels therefore moves the content by 100 units at whatever scale the canvas has.
    const float k = canvas->GetComponent<engine::Canvas>()->ScaleFactor();

    // Plays one whole drag. The first movement settles whose it is at OnBeginDrag, and the answer
    // must be read before OnEndDrag, which clears it again.
    auto drag = [&](engine::Vec2 first, engine::Vec2 then) {
        engine::PointerEventData d;
        d.delta = first;
        inner->OnBeginDrag(d);
        const bool handed = inner->HandingOn();
        d.delta = then;
        inner->OnDrag(d);
        inner->OnEndDrag(d);
        return handed;
    };
    // 10 along y outweighs 2 along x, so the list keeps the drag. A delta of -100 units in y
    // brings its content to +100.
    EXPECT_FALSE(drag({2, -10}, {0, -100 * k})) << "mostly upwards: the list's own";
    EXPECT_FLOAT_EQ(inner->content->anchoredPosition.y, 100);
    EXPECT_FLOAT_EQ(outer->content->anchoredPosition.x, 0);
    // The second movement carries 50 units of y on purpose. If the drag were shared between the
    // two views the list would move from 100 to 150, but the choice made at the start holds for
    // the whole drag.
    EXPECT_TRUE(drag({-10, 2}, {-100 * k, -50 * k})) << "mostly sideways: the pager's";
    EXPECT_FLOAT_EQ(outer->content->anchoredPosition.x, -100);
    EXPECT_FLOAT_EQ(inner->content->anchoredPosition.y, 100) << "the list did not move";
    EXPECT_FALSE(inner->HandingOn());
}

// On a canvas matched to the height, each page is one screen wide, around the middle one.
TEST(ScrollHelpersTest, PagesAreOneScreenWideOnAHeightMatchedCanvas) {
    TestWorld tw;
    tw.engine().screen() = {960, 540, 160};
    engine::GameObject* canvasObj = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
    // At 1 only the screen's height decides the canvas scale and the width in canvas units follows
    // from it, which makes the page width something the pager has to work out.
    canvasObj->AddComponent<engine::Canvas>()->matchWidthOrHeight = 1;
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Pager", canvasObj, false);
    auto* scroll = go->AddComponent<AssitanceScrollRect>();
    engine::GameObject* content = engine::CreateUIObject(tw.world(), "Content", go);
    scroll->content = content->GetComponent<engine::RectTransform>();
    auto* pager = go->AddComponent<ContentSlideRegulator>();
    pager->scroll = scroll;
    std::vector<engine::RectTransform*> rects;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* p = engine::CreateUIObject(tw.world(), "Page", content);
        pager->pages.push_back(p->AddComponent<Page>());
        rects.push_back(p->GetComponent<engine::RectTransform>());
    }
    go->SetActive(true);
    // The canvas is 1920 units high on 540 pixels, so 960 pixels of width are 1920 / 540 * 960,
    // about 3413 units.
    const float screenWide = 1920.f / 540 * 960;
    // The test sets no page width here, so this value is the pager's own, worked out when it was
    // enabled.
    EXPECT_FLOAT_EQ(pager->pageWidth, screenWide);
    // Three pages around the middle one stand at about -3413, 0 and +3413, and the content spans
    // all three, about 10240.
    EXPECT_FLOAT_EQ(rects[0]->anchoredPosition.x, -screenWide);
    EXPECT_FLOAT_EQ(rects[1]->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(rects[2]->sizeDelta.x, screenWide);
    EXPECT_FLOAT_EQ(scroll->content->sizeDelta.x, 3 * screenWide);
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "screen W:960,H:540"));
}

}  // namespace
