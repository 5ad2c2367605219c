// How a drag on the pager reads, and the pages it turns.
#include "widgets/ScrollHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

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

class CountingPage : public Page {
public:
    int activated = 0;
    void Activate() override { ++activated; }
};

TEST(ScrollHelpersTest, ThePagerTurnsOnePageUnlessTheEndIsShownAndEasesThere) {
    TestWorld tw;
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
    pager->OnPageChange.Add([&](int i) { changes.push_back(i); });
    go->SetActive(true);
    EXPECT_EQ(pager->index, 2) << "starts on page 2, here the last";

    scroll->OnSlideEnd.Invoke(true, false, true);  // a flick to the left on the last page
    EXPECT_TRUE(changes.empty());
    scroll->OnSlideEnd.Invoke(false, false, false);  // short and slow: no turn
    EXPECT_TRUE(changes.empty());
    scroll->OnSlideEnd.Invoke(false, true, false);  // a long drag to the right
    scroll->OnSlideEnd.Invoke(false, false, true);  // a flick to the right
    scroll->OnSlideEnd.Invoke(false, false, true);  // the first page: no further
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    EXPECT_EQ(pages[1]->activated, 1);
    EXPECT_EQ(pages[0]->activated, 1);

    scroll->content->anchoredPosition.x = -250;
    tw.RunFor(2);
    EXPECT_NEAR(scroll->content->anchoredPosition.x, pager->RestingX(), 0.5f);
    EXPECT_FLOAT_EQ(pager->RestingX(), -50) << "page 0, half a page in";
}

}  // namespace
