// Line drawing rules of the line system on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BattleFixture.h"
#include "battle/LineModel.h"

namespace {

using namespace actors;

TEST_F(BattleTest, OnlyLinesWithAnOppositePartnerAreDrawnAsHalves) {
    Play({{1, Camp, Player, 40, 0, -3},
          {2, Camp, AiA, 40, 0, 3},
          {3, Camp, Player, 40, 3, 0},
          {4, Camp, Player, 40, -3, 0}});
    auto ab = Lay(1, 2), ba = Lay(2, 1), ac = Lay(1, 3), cb = Lay(3, 2), db = Lay(4, 2),
         bd = Lay(2, 4);
    Lines().CheckAndRefreshLine();
    struct Case {
        const LineModelPtr& line;
        bool half;
    };
    for (const Case& c : {Case{ab, true}, Case{ba, true}, Case{ac, false}, Case{cb, false},
                          Case{db, true}, Case{bd, true}}) {
        EXPECT_EQ(c.line->IsHalf(), c.half)
            << c.line->beginGameActor->ownActorData->actorID << " to "
            << c.line->endGameActor->ownActorData->actorID;
    }
    // One broken and one laid between two refreshes: as many lines as before.
    Lines().BreakLine(ba);
    auto bc = Lay(2, 3);
    ASSERT_EQ(Lines().AllLines().size(), 6u);
    Lines().CheckAndRefreshLine();
    EXPECT_FALSE(ab->IsHalf()) << "its partner is gone";
    EXPECT_EQ(ab->DrawnEnd(), (engine::Vec3{0, 3, 0}));
    EXPECT_TRUE(db->IsHalf());
    EXPECT_TRUE(cb->IsHalf()) << "its partner was laid";
    EXPECT_TRUE(bc->IsHalf());
    // A building moved (as the editor does) takes its drawn ends along.
    Actor(2)->transform().SetPosition({1, 3, 0});
    Lines().CheckAndRefreshLine();
    EXPECT_EQ(ab->DrawnEnd(), (engine::Vec3{1, 3, 0}));
    EXPECT_EQ(cb->DrawnEnd(), (engine::Vec3{2, 1.5f, 0}));
}

// Gathered once for many tests from one point, the blockers answer exactly as the
// line system does: segments from a grid of points, through, past and touching
// barriers of every shape, one of them hidden.
TEST_F(BattleTest, GatheredBlockersAnswerAsTheLineSystem) {
    Play({{1, Camp, Player, 40, 0, 0},
          {2, ActorType::Barrier_Tree_One, Neutral, 0, 1, 0, 0},
          {3, ActorType::Barrier_Wood, Neutral, 0, -1, 1, 0},
          {4, ActorType::Barrier_Stone, Neutral, 0, 0, -1.25f, 0},
          {5, ActorType::Barrier_Tree_Two, Neutral, 0, 2, 2, 0},
          {6, Camp, AiA, 10, -2, -2}});
    Actors().FindActorByID(5)->HideActor();
    const engine::Vec3 origins[] = {{0, 0, 0}, {0.75f, 0, 0}, {-1, 2, 0}};
    int blocked = 0, viable = 0;
    LineBlockers blockers;  // taken again for each origin, as a computer camp does
    for (engine::Vec3 from : origins) {
        blockers.Take(Actors().NowLevelActors(), from);
        for (int i = 0; i <= 16; ++i) {
            for (int j = 0; j <= 16; ++j) {
                const engine::Vec3 to{-2.f + 0.25f * static_cast<float>(i),
                                      -2.f + 0.25f * static_cast<float>(j), 0};
                const bool expected = Lines().CheckLineViable(from, to);
                ASSERT_EQ(blockers.Viable(from, to), expected)
                    << "from " << from.x << "," << from.y << " to " << to.x << "," << to.y;
                (expected ? viable : blocked) += 1;
            }
        }
    }
    EXPECT_GT(blocked, 50);
    EXPECT_GT(viable, 50);
}

}  // namespace

// A line's memory is taken again only once no one holds or watches it, so a line made
// later is never the same line to a watcher (the bot tells lines apart by identity).
TEST(LineModelPoolTest, ALinesPlaceIsReusedOnlyWhenNothingHoldsOrWatchesIt) {
    LineModelPtr kept;
    {
        LineModelPool pool;
        LineModelPtr first = pool.Make(nullptr, nullptr);
        const LineModel* place = first.get();
        std::weak_ptr<LineModel> watcher = first;
        first.reset();
        LineModelPtr second = pool.Make(nullptr, nullptr);
        EXPECT_NE(second.get(), place) << "watched: its place is not free yet";
        EXPECT_TRUE(watcher.expired()) << "the line itself is gone";
        watcher.reset();
        LineModelPtr third = pool.Make(nullptr, nullptr);
        EXPECT_EQ(third.get(), place) << "unwatched: its place comes back";
        kept = std::move(second);
    }
    // The pool went first; the line it made stays whole and gives its place back later.
    EXPECT_FALSE(kept->IsBroken());
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(LineModelPoolTest, ReservedPlacesServeThatManyLinesAlive) {
    LineModelPool pool;
    pool.Reserve(6);
    EXPECT_EQ(pool.Kept(), 6u);
    std::vector<LineModelPtr> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(pool.Make(nullptr, nullptr));
    EXPECT_EQ(pool.Kept(), 0u);
    lines.pop_back();
    EXPECT_EQ(pool.Kept(), 1u);
    pool.Reserve(4);
    EXPECT_EQ(pool.Kept(), 4u);
    lines.clear();
    EXPECT_EQ(pool.Kept(), 9u);
}
