// The recycled list: a few rows follow the scroll and take the items that come into view.
#include "widgets/RecycleScrollRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

using namespace Veyloft::RecycleScroll;

// The id is the whole identity of an item: the tests build a fresh Item(2) as a key and still find
// the row holding another object with id 2, so lookup and removal compare GetID() and not
// addresses.
struct Item : RecycleCellData {
    explicit Item(int i) : id(i) {}
    int GetID() const override { return id; }
    int id;
};

class RecycleScrollRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every row the list asks for by this name passes through this function, so made counts
        // the copies really built. A test that scrolls can then prove reuse by checking that the
        // count stands still.
        tw.world().RegisterTemplate("Test/Row", [this](engine::GameObject& root) {
            root.AddComponent<engine::RectTransform>()->sizeDelta = {300, 100};
            root.AddComponent<RecycleCell>();
            ++made;
        });
        engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* view = engine::CreateUIObject(tw.world(), "View", canvas);
        // The fixed height of 300 against rows of 100 is what all the row counts in these tests
        // follow from.
        view->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {300, 300});
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->content = engine::CreateUIObject(tw.world(), "Content", view)
                              ->GetComponent<engine::RectTransform>();
        list = view->AddComponent<RecycleScrollRect>();
        list->scroll = scroll;
        list->CellPrefab = "Test/Row";
    }
    std::vector<CellDataPtr> Items(int n) {
        std::vector<CellDataPtr> v;
        for (int i = 0; i < n; ++i) v.push_back(std::make_shared<Item>(i));
        return v;
    }
    // The ids the shown rows hold, by row position from the top.
    std::vector<int> Shown(int n) {
        // Rows lie 105 apart, 100 of height and 5 of gap, and y is that of a row's middle: row 2
        // must stand at -105 * 2 - 50 = -260. The check takes the id for the place in the list, so
        // it suits only data straight from Items(), with nothing removed or added. Ids without a
        // row are left out, which makes the result the window in view.
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            if (RecycleCell* c = list->TryGetCell(Item(i))) {
                EXPECT_TRUE(c->gameObject().activeSelf());
                const float y =
                    c->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition.y;
                EXPECT_FLOAT_EQ(y, -105.f * static_cast<float>(i) - 50) << "row " << i;
                ids.push_back(i);
            }
        }
        return ids;
    }

    TestWorld tw;
    engine::ScrollRect* scroll = nullptr;
    RecycleScrollRect* list = nullptr;
    int made = 0;
};

TEST_F(RecycleScrollRectTest, AFewRowsFollowTheScrollWithTheItemsInView) {
    list->SetUIData(Items(10));
    EXPECT_EQ(list->RowCopies(), 5u) << "three rows fit, and two more";
    // Each of the ten items counts with its gap, the last one too: 10 * 105 = 1050.
    EXPECT_FLOAT_EQ(scroll->content->sizeDelta.y, 1050);
    EXPECT_EQ(Shown(10), (std::vector<int>{0, 1, 2, 3, 4}));
    RecycleCell* third = list->TryGetCell(Item(2));
    // 220 / 105 is a little over 2, so item 2 is the first still partly in view and the five rows
    // must hold 2 to 6.
    scroll->content->anchoredPosition.y = 220;  // two rows and a bit scrolled away
    tw.Step();
    EXPECT_EQ(list->FirstVisible(), 2);
    EXPECT_EQ(Shown(10), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(list->TryGetCell(Item(2)), third) << "a row still in view keeps its item";
    // The content is only 1050 high. The first item is held at 10 - 5 = 5, so that no row is left
    // without an item.
    scroll->content->anchoredPosition.y = 5000;  // past the end: the last rows
    tw.Step();
    EXPECT_EQ(Shown(10), (std::vector<int>{5, 6, 7, 8, 9}));
    scroll->content->anchoredPosition.y = 0;
    tw.Step();
    EXPECT_EQ(Shown(10), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(made, 5) << "rows are reused, never made again";
}

TEST_F(RecycleScrollRectTest, ChangedDataLaysTheListOutAgain) {
    list->SetUIData(Items(3));
    EXPECT_EQ(list->RowCopies(), 3u) << "no more rows than items";
    // The key is a temporary that shares only its id with the stored item. Two items remain, so
    // the content shrinks to 2 * 105 = 210.
    list->RemoveUIData(Item(1));
    EXPECT_FALSE(list->TryGetCell(Item(1)));
    EXPECT_FLOAT_EQ(scroll->content->sizeDelta.y, 210);
    list->AddUIData(std::make_shared<Item>(7));
    // This has to be an ASSERT, as the next line reads through the pointer.
    ASSERT_TRUE(list->TryGetCell(Item(7)));
    EXPECT_EQ(list->TryGetCell(Item(7))->Data()->GetID(), 7);
    list->CleanUIDatas();
    EXPECT_FALSE(list->HasUIDatas());
    tw.Step();
    EXPECT_FALSE(list->TryGetCell(Item(0)));
    // A second list on the same view asks for a template that was never registered. The failure
    // has to end in the log and not leave SetUIData as an exception, which would fail the test.
    RecycleScrollRect* other = scroll->gameObject().AddComponent<RecycleScrollRect>();
    other->scroll = scroll;
    other->CellPrefab = "Test/Missing";
    other->SetUIData(Items(2));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "RecycleScrollRect UpdateUI ex:"));
}

TEST_F(RecycleScrollRectTest, TheDemoFillsTenNumberedRows) {
    // Without the fixture's template name the demo has to bring its own rows. The cast to
    // SampleEntry below proves it, since a "Test/Row" carries only a plain RecycleCell.
    list->CellPrefab.clear();
    auto* demo = list->gameObject().AddComponent<Demo>();
    demo->list = list;
    tw.Step();
    tw.Step();
    ASSERT_TRUE(list->HasUIDatas());
    EXPECT_EQ(list->RowCopies(), 5u) << "a 300-high view of 100-high rows, and two more";
    const struct {
        int id;
        bool shown;
    } cases[] = {{0, true}, {4, true}, {9, false}};
    for (const auto& c : cases) {
        // A cast of null gives null, so one comparison covers both an item out of view and a row
        // of the wrong type. Item 9 is out of view because the five rows hold 0 to 4.
        auto* row = dynamic_cast<SampleEntry*>(list->TryGetCell(SampleEntryData(c.id, "")));
        ASSERT_EQ(row != nullptr, c.shown) << c.id;
        if (row) {
            EXPECT_EQ(row->label->text, "Entry " + std::to_string(c.id));
        }
    }
}

}  // namespace
