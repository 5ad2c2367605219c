// A row of a list moving up one place, and the list scrolled to keep it in view.
#include "widgets/ScrollViewEntryMover.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

// A view 300 high over a list of 100-high rows without spacing.
class ScrollViewEntryMoverTest : public ::testing::Test {
protected:
    // Builds the view and its list and lets one frame pass, so that the layout has placed the rows
    // before a test reads them. Row i then stands at -(100 + spacing) * i: with a spacing of 10,
    // row 2 is at -220.
    void Build(int rowCount, float spacing = 0) {
        GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
        canvas->AddComponent<engine::Canvas>();
        GameObject* view = engine::CreateUIObject(tw.world(), "View", canvas);
        view->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {200, 300});
        scroll = view->AddComponent<engine::ScrollRect>();
        list = engine::CreateUIObject(tw.world(), "Content", view);
        // The list hangs from the view's top edge with no height of its own. The fitter below
        // gives it the height of its rows, and its y grows from 0 as the list is scrolled down.
        list->GetComponent<RectTransform>()->SetFixed({0, 1}, {0, 0}, {200, 0}, {0, 1});
        list->AddComponent<engine::VerticalLayoutGroup>()->spacing = spacing;
        list->AddComponent<engine::ContentSizeFitter>();
        scroll->content = list->GetComponent<RectTransform>();
        for (int i = 0; i < rowCount; ++i) {
            GameObject* row = engine::CreateUIObject(tw.world(), "Row" + std::to_string(i), list);
            row->GetComponent<RectTransform>()->sizeDelta = {200, 100};
            // Kept in the order of building and never rearranged: rows[2] stays the same row
            // wherever it moves, while Order() tells the current sequence.
            rows.push_back(row->GetComponent<RectTransform>());
        }
        mover = view->AddComponent<ScrollViewEntryMover>();
        mover->scroll = scroll;
        mover->OnUp.Add(
            [this](RectTransform* below, RectTransform* moved) { ups.emplace_back(below, moved); });
        tw.Step();
    }
    std::vector<RectTransform*> Order() const {
        std::vector<RectTransform*> out;
        // Inactive children are passed over, so a spacer already switched off but still among the
        // children is not taken for a row.
        for (GameObject* child : list->Children())
            if (child->activeSelf()) out.push_back(child->GetComponent<RectTransform>());
        return out;
    }
    float Y(int row) const { return rows[static_cast<std::size_t>(row)]->anchoredPosition.y; }
    float ContentY() const { return scroll->content->anchoredPosition.y; }

    TestWorld tw;
    engine::ScrollRect* scroll = nullptr;
    GameObject* list = nullptr;
    ScrollViewEntryMover* mover = nullptr;
    std::vector<RectTransform*> rows;
    std::vector<std::pair<RectTransform*, RectTransform*>> ups;
};

TEST_F(ScrollViewEntryMoverTest, ARowRisesOnePlaceAtItsSpeedAndIsPutBackAboveTheRowItPassed) {
    Build(4);
    EXPECT_FLOAT_EQ(mover->moveSpeed, 300);
    mover->SetMoveTarget(rows[2]);
    mover->MoveTargetUp();
    ASSERT_TRUE(mover->Moving());
    // The lifted row no longer takes part in the layout, so the spacers must hold its place.
    // Without them the rows below would jump up by 100 at once.
    EXPECT_EQ(list->Children().size(), 6u) << "two spacers put in";
    EXPECT_TRUE(rows[2]->ignoreLayout) << "lifted out of the layout";
    EXPECT_FLOAT_EQ(Y(2), -200) << "still in its place";
    EXPECT_FLOAT_EQ(Y(1), -100);
    // Calling Update by hand stands for the mover's turn in the very frame of the request. It must
    // not move anything yet, or the count of frames below would be one off.
    mover->Update();  // the frame it was asked in: the spacers stand still
    EXPECT_FLOAT_EQ(Y(2), -200);

    // 300 units a second: 5 a frame at 60 frames a second; halfway after 10 frames.
    for (int i = 0; i < 10; ++i) tw.Step();
    // Ten frames of 5 units take the row from -200 to -150 and the row above from -100 to -150, so
    // here the two lie exactly over each other.
    EXPECT_NEAR(Y(2), -150, 0.01f) << "halfway up";
    EXPECT_NEAR(Y(1), -150, 0.01f) << "the row above makes way as fast";
    // Row 3 can stay at -300 only while both spacers together are 100 high: what one gains the
    // other must lose in the same frame.
    EXPECT_FLOAT_EQ(Y(3), -300) << "the rows below stay put";
    EXPECT_TRUE(ups.empty());

    // With these ten, 20 frames of 5 units make up the full 100, and the move must end in this
    // last frame, not one later.
    for (int i = 0; i < 10; ++i) tw.Step();
    EXPECT_FALSE(mover->Moving());
    // The order is right before another frame has passed, so a listener to OnUp can rely on it.
    EXPECT_EQ(Order(), (std::vector<RectTransform*>{rows[0], rows[2], rows[1], rows[3]}));
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].first, rows[1]) << "the row now below it";
    EXPECT_EQ(ups[0].second, rows[2]);
    EXPECT_FALSE(rows[2]->ignoreLayout);
    // One more frame clears the spacers away and lays the rows out anew. The list's height of 4 *
    // 100 then shows that no spacer is counted any more.
    tw.Step();
    EXPECT_EQ(list->Children().size(), 4u) << "the spacers are gone";
    EXPECT_FLOAT_EQ(Y(2), -100);
    EXPECT_FLOAT_EQ(Y(1), -200);
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 400);
    EXPECT_EQ(ups.size(), 1u);
}

TEST_F(ScrollViewEntryMoverTest, TheFirstRowDoesNotMoveAndAStoppedMoveEndsInTheNewPlace) {
    Build(3);
    mover->SetMoveTarget(rows[0]);
    // There is no row above to pass, so the call changes nothing, and no spacer may be left among
    // the three children.
    mover->MoveTargetUp();
    EXPECT_FALSE(mover->Moving());
    EXPECT_EQ(list->Children().size(), 3u);

    mover->SetMoveTarget(rows[1]);
    mover->MoveTargetUp();
    // The pair told at the end is still rows[0] and rows[1], which proves that neither the new
    // target nor the second request reached the running move.
    mover->SetMoveTarget(rows[2]);  // a move under way keeps its row
    mover->MoveTargetUp();
    tw.Step();
    tw.Step();
    // Only two frames, 10 of the 100 units, are done. Stopping does not undo the move but
    // completes it: the order changes, the event is told and the rows stand in their places
    // without another frame.
    mover->StopMove();
    EXPECT_FALSE(mover->Moving());
    EXPECT_EQ(Order(), (std::vector<RectTransform*>{rows[1], rows[0], rows[2]}));
    EXPECT_FLOAT_EQ(Y(1), 0);
    EXPECT_FLOAT_EQ(Y(0), -100);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], std::make_pair(rows[0], rows[1]));
    // A second is three times as long as the whole move takes, so anything still running would
    // show as a second event or a shifted row.
    tw.RunFor(1);
    EXPECT_EQ(ups.size(), 1u) << "stopped is stopped";
    EXPECT_FLOAT_EQ(Y(1), 0);
}

TEST_F(ScrollViewEntryMoverTest, WithSpacingNoRowJumpsAsTheSpacersComeAndGo) {
    // With a spacing of 10 the rows stand at 0, -110, -220 and -330. Two spacers come in for one
    // row lifted out, so the layout has one gap more than before, and the mover has to make up for
    // those 10 units.
    Build(4, 10);
    ASSERT_FLOAT_EQ(Y(1), -110);
    mover->SetMoveTarget(rows[2]);
    mover->MoveTargetUp();
    EXPECT_FLOAT_EQ(Y(1), -110) << "the row above stays as the spacers go in";
    EXPECT_FLOAT_EQ(Y(2), -220);
    float last = Y(2), lastAbove = Y(1);
    // The way is 110 units, at most 22 frames at 5 a frame. The limit of 30 only keeps a move that
    // never ends from hanging the test, and the count of events after the loop then fails.
    for (int i = 0; i < 30 && mover->Moving(); ++i) {
        tw.Step();
        EXPECT_FLOAT_EQ(Y(3), -330) << "frame " << i << ": the row below stays put";
        // Each frame is compared with the one before, so a single jump the wrong way is caught
        // even if the rows end up right.
        EXPECT_LE(Y(1), lastAbove) << "frame " << i << ": the row above only makes way";
        EXPECT_GE(Y(2), last) << "frame " << i << ": the row only rises";
        last = Y(2);
        lastAbove = Y(1);
    }
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_FLOAT_EQ(Y(2), -110);
    EXPECT_FLOAT_EQ(Y(1), -220) << "where the layout puts it once the spacers are gone";
    tw.Step();
    EXPECT_FLOAT_EQ(Y(1), -220);
    EXPECT_FLOAT_EQ(Y(3), -330);
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 4 * 100 + 3 * 10);
}

// Ten rows in a 300-high view: the content scrolls from 0 to 700.
TEST_F(ScrollViewEntryMoverTest, TheListScrollsToKeepTheRowInView) {
    Build(10);
    // Positions follow from the row's place. Row 7 begins at 700, and three rows above it is 400.
    // Row 5 ends at 600, which lies on the view's lower edge at 600 - 300 = 300. Results below 0
    // are held at 0, as for row 0, where 100 - 300 would give -200. A time of 0 marks a call that
    // takes effect at once.
    const struct {
        const char* what;
        int row;
        float from;
        void (*call)(ScrollViewEntryMover&);
        float to;
        double seconds;
    } cases[] = {
        {"up by one row", 2, 400, [](ScrollViewEntryMover& m) { m.ScrollUp(); }, 300, 0.5},
        {"up, not past the top", 2, 50, [](ScrollViewEntryMover& m) { m.ScrollUp(); }, 0, 0.5},
        {"a row far down comes to three rows from the top", 7, 0,
         [](ScrollViewEntryMover& m) { m.SetTargetUpToCenter(); }, 400, 0.3},
        {"a row near the top stays", 2, 0, [](ScrollViewEntryMover& m) { m.SetTargetUpToCenter(); },
         0, 0.3},
        {"a row four rows down from a scrolled view", 8, 100,
         [](ScrollViewEntryMover& m) { m.SetTargetUpToCenter(); }, 500, 0.3},
        {"to the bottom at once", 5, 0, [](ScrollViewEntryMover& m) { m.SetTargetToBottom(); }, 300,
         0},
        {"the first row to the bottom: the top", 0, 200,
         [](ScrollViewEntryMover& m) { m.SetTargetToBottom(); }, 0, 0},
    };
    for (const auto& c : cases) {
        // All cases share one list, so each sets its own starting point. The one before has been
        // run past its time and no longer moves the content.
        scroll->content->anchoredPosition.y = c.from;
        mover->SetMoveTarget(rows[static_cast<std::size_t>(c.row)]);
        c.call(*mover);
        if (c.seconds > 0) {
            // Halfway through, the content must not be there yet, which tells a scroll over time
            // from a jump. Where start and goal are equal there is nothing to tell apart. The 0.05
            // s added to the second half allows for the last frame.
            tw.RunFor(c.seconds / 2);
            if (c.to != c.from) {
                EXPECT_NE(ContentY(), c.to) << c.what << ": under way";
            }
            tw.RunFor(c.seconds / 2 + 0.05);
        }
        EXPECT_NEAR(ContentY(), c.to, 0.01f) << c.what;
    }
}

}  // namespace
