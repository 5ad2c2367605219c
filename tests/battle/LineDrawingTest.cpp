// The player's drags and swipes, played through the pointer as a finger would.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/GameActorPointerHandler.h"
#include "battle/LineController.h"
#include "battle/LineRender.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/Renderers.h"

namespace {

using namespace actors;

class LineDrawingTest : public BattleTest {
protected:
    engine::Vec2 At(int id) { return Actor(id)->transform().Position().xy(); }
    // Gives the begin and end ids in the order AllLines holds the lines, so a comparison with a
    // list checks direction and order too.
    std::vector<std::pair<int, int>> LineIds() {
        std::vector<std::pair<int, int>> out;
        for (auto& l : Lines().AllLines())
            out.emplace_back(l->beginGameActor->ownActorData->actorID,
                             l->endGameActor->ownActorData->actorID);
        return out;
    }
    // Presses on `from`, moves through `via` in order and releases on the last point.
    void DragThrough(engine::Vec2 from, std::vector<engine::Vec2> via) {
        auto& input = tw.engine().input();
        auto put = [&](engine::Vec2 w) {
            input.SetPointerPosition(engine::WorldToScreen(tw.engine(), w));
        };
        // The pointer is in place for a frame before it is pressed, so the press begins on `from`
        // and not where the last gesture ended.
        put(from);
        tw.Step();
        input.SetPointerDown(true);
        tw.Step();
        for (auto p : via) {
            put(p);
            // Each point is held for two frames, so the drag has taken in one point before the
            // pointer goes on to the next or is released.
            tw.Step();
            tw.Step();
        }
        input.SetPointerDown(false);
        tw.Step();
    }
};

// The power number under a building is what a player aims at: pressing it, or letting go
// on it, is pressing the building. Just below it is empty ground.
TEST_F(LineDrawingTest, APowerLabelIsPartOfWhatAPressHits) {
    Play({{1, Camp, Player, 30, 0, -3},
          {2, Camp, Neutral, 5, -1.5f, 1},
          {3, Camp, Neutral, 5, 1.5f, 1}});
    // The lower edge of the label lies between these two: 0.6 under the building's middle still
    // counts as pressing it, 0.8 does not.
    const engine::Vec2 onLabel{0, -0.6f}, belowLabel{0, -0.8f};
    tw.Drag(At(1) + belowLabel, At(2));
    EXPECT_TRUE(LineIds().empty()) << "a press below the label hits nothing";
    tw.Drag(At(1) + onLabel, At(2) + onLabel);
    EXPECT_EQ(LineIds(), (std::vector<std::pair<int, int>>{{1, 2}}));
    tw.Drag(At(1), At(3) + belowLabel);
    EXPECT_EQ(LineIds().size(), 1u) << "let go below the label: no line";
    auto* label = Actor(1)->labelPointerHandler;
    ASSERT_NE(label, nullptr);
    auto* box = label->gameObject().GetComponent<engine::Collider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Mask(), 0u) << "troops pass through labels";
}

TEST_F(LineDrawingTest, DragFromOwnBuildingLaysALineAndBadDragsLayNothing) {
    Play({{1, Camp, Player, 9, 0, -3},
          {2, Camp, Neutral, 5, -1.5f, 1},
          {3, Camp, Neutral, 5, 1.5f, 1},
          {4, Camp, AiA, 20, 0, 3}});
    tw.Drag(At(1), At(2));
    EXPECT_EQ(LineIds(), (std::vector<std::pair<int, int>>{{1, 2}}));
    ASSERT_TRUE(Lines().AllLines()[0]->lineRender.Get());

    tw.Drag(At(1), At(3));
    EXPECT_EQ(LineIds().size(), 1u) << "power 9 has one slot, already used";

    // This drag and the next start on buildings with no line going out yet, so it is their owner,
    // not a used slot, that stops them.
    tw.Drag(At(4), At(1));
    EXPECT_EQ(LineIds().size(), 1u) << "an opponent's building starts nothing";

    tw.Drag(At(2), At(3));
    EXPECT_EQ(LineIds().size(), 1u) << "a neutral building starts nothing";
}

TEST_F(LineDrawingTest, TheTargetIsTheBuildingUnderTheFingerAtRelease) {
    Play({{1, Camp, Player, 20, 0, -3},
          {2, Camp, Neutral, 5, -1.5f, 1},
          {3, Camp, Neutral, 5, 1.5f, 1}});
    DragThrough(At(1), {At(2), At(3)});
    EXPECT_EQ(LineIds(), (std::vector<std::pair<int, int>>{{1, 3}}));

    // The last point is empty ground, 2 units under building 2 and well below its label. Having
    // passed over a target earlier in the drag is not enough.
    DragThrough(At(1), {At(2), engine::Vec2{-1.5f, -1.f}});
    EXPECT_EQ(LineIds().size(), 1u) << "moving off the target before release lays nothing";

    DragThrough(At(1), {At(3)});
    EXPECT_EQ(LineIds().size(), 1u) << "the same line again is refused";
    DragThrough(At(1), {At(1)});
    EXPECT_EQ(LineIds().size(), 1u) << "releasing on the begin building lays nothing";
}

TEST_F(LineDrawingTest, DragLineShowsInvalidAcrossABarrierAndTilesByLength) {
    // The tree stands halfway on the straight way from 1 to 2, while 4 lies level with 1, so that
    // way is clear.
    Play({{1, Camp, Player, 20, 0, -3},
          {2, Camp, Neutral, 5, 0, 0},
          {3, Tree, Neutral, 0, 0, -1.5f},
          {4, Camp, Neutral, 5, 2, -3}});
    // This is the line drawn under the finger, not one that has been laid. The gesture is played
    // by hand here because its material must be read before the release.
    auto* drag = LineController::Instance()->lineRender->lineRenderer;
    auto& input = tw.engine().input();
    input.SetPointerPosition(engine::WorldToScreen(tw.engine(), At(1)));
    tw.Step();
    input.SetPointerDown(true);
    tw.Step();
    input.SetPointerPosition(engine::WorldToScreen(tw.engine(), At(2)));
    tw.Step();
    EXPECT_EQ(drag->Material(), "line_invalid");
    input.SetPointerPosition(engine::WorldToScreen(tw.engine(), At(4)));
    tw.Step();
    EXPECT_EQ(drag->Material(), "line_player");
    // Tiling follows length at 5 per unit: from (0, -3) to (2, -3) is 2 units, so 10.
    EXPECT_NEAR(drag->TextureScale().x, 10.f, 1e-3) << "a 2-unit line tiles 10 times";
    input.SetPointerDown(false);
    tw.Step();
    EXPECT_EQ(LineIds(), (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_EQ(drag->PositionCount(), 0u) << "the drag line is cleared";
    // A released drag over the barrier lays nothing.
    tw.Drag(At(1), At(2));
    EXPECT_EQ(LineIds().size(), 1u);
}

// Only a building the player owns at release lays the line: one captured under the
// finger lays nothing (and never a line for its new owner), one taken back in time does.
TEST_F(LineDrawingTest, ADragLaysALineOnlyFromABuildingThePlayerOwnsAtRelease) {
    enum class Meanwhile { Nothing, Captured, CapturedAndTakenBack };
    struct Case {
        const char* name;
        Meanwhile meanwhile;
        bool laid;
    };
    const Case cases[] = {
        {"held and released", Meanwhile::Nothing, true},
        {"captured before release", Meanwhile::Captured, false},
        {"captured and taken back before release", Meanwhile::CapturedAndTakenBack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1: the player's weak camp the drag starts on; 2: the target; 3: the opponent next
        // to it; 4: a strong player camp to take 1 back.
        Play({{1, Camp, Player, 0, 0, -3},
              {2, Camp, Neutral, 5, 0, 1},
              {3, Camp, AiA, 40, 2.5f, -3},
              {4, Camp, Player, 40, -2.5f, -3}});
        auto& input = tw.engine().input();
        input.SetPointerPosition(engine::WorldToScreen(tw.engine(), At(1)));
        tw.Step();
        input.SetPointerDown(true);
        tw.Step();
        input.SetPointerPosition(engine::WorldToScreen(tw.engine(), At(2)));
        tw.Step();
        tw.Step();
        // Two actors are held here, the begin building and the one under the finger, so the
        // capture below happens in the middle of the drag.
        ASSERT_EQ(LineController::Instance()->tempLineGameActors.size(), 2u)
            << "the drag is under way";
        auto runUntil = [&](auto done) {
            // Gives up after 60 * 30 = 1800 frames. The last done() then returns false, and the
            // ASSERT around the call fails instead of the test running for ever.
            for (int frame = 0; frame < 60 * 30 && !done(); ++frame) tw.Step();
            return done();
        };
        if (c.meanwhile != Meanwhile::Nothing) {
            auto attack = Lay(3, 1);
            ASSERT_TRUE(runUntil([&] { return Actor(1)->Owner() == AiA; }));
            // One more frame after the capture, so that the drag line is drawn again with the new
            // owner known.
            tw.Step();
            EXPECT_EQ(LineController::Instance()->lineRender->lineRenderer->Material(),
                      "line_invalid")
                << "the drag line shows that release will lay nothing";
            if (c.meanwhile == Meanwhile::CapturedAndTakenBack) {
                // The attack is broken off first, so that no more troops from 3 set out against
                // camp 1 while 4 wins it back.
                Lines().BreakLine(attack);
                Lay(4, 1);
                ASSERT_TRUE(runUntil([&] { return Actor(1)->Owner() == Player; }));
            }
        }
        std::vector<std::pair<GameActor*, ActorGroupType>>
            added;  // begin and its owner, at release
        // Subscribed just before the release, so the lines laid by Lay above are not counted. The
        // owner is noted when the line is added, as it could change later.
        const auto sub = Lines().OnLineAdded.Add([&](const LineModelPtr& l) {
            if (l->endGameActor == Actor(2))
                added.emplace_back(l->beginGameActor, l->beginGameActor->Owner());
        });
        input.SetPointerDown(false);
        tw.Step();
        // `added` lives for one round only, so the handler that writes to it has to go before the
        // round ends.
        Lines().OnLineAdded.Remove(sub);
        using Added = std::vector<std::pair<GameActor*, ActorGroupType>>;
        const Added want = c.laid ? Added{{Actor(1), Player}} : Added{};
        EXPECT_EQ(added, want);
    }
}

TEST_F(LineDrawingTest, SwipeFromTheGroundCutsOwnLinesOnlyAndASwipeFromABuildingIsADrag) {
    // The two lines run upright at x = -1 and x = 1, so the level swipe at y = 0.5 from x = -2 to
    // 2 crosses both.
    Play({{1, Camp, Player, 20, -1, -3},
          {2, Camp, Neutral, 40, -1, 3},
          {3, Camp, AiA, 20, 1, 3},
          {4, Camp, Neutral, 40, 1, -3}});
    tw.Drag(At(1), At(2));
    // The opponent's line is laid directly, because a drag from its building would lay nothing.
    auto theirs = Lay(3, 4);
    tw.Step();
    ASSERT_EQ(Lines().AllLines().size(), 2u);
    tw.Swipe({-2.f, 0.5f}, {2.f, 0.5f});  // across both lines
    EXPECT_EQ(LineIds(), (std::vector<std::pair<int, int>>{{3, 4}}))
        << "only the player's line is cut";

    tw.Drag(At(1), At(2));
    ASSERT_EQ(Lines().AllLines().size(), 2u);
    // The way from (1, -3) to (-2, 0) crosses the player's line at (-1, -1), so the line stays
    // only because the press began on a building. The release is on empty ground, so no line is
    // added either.
    tw.Swipe(At(4), {-2.f, 0.f});  // starts on a building: a drag, no cut
    EXPECT_EQ(Lines().AllLines().size(), 2u);
}

}  // namespace
