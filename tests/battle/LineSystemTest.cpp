// Line drawing rules of the line system on the fake clock.
#include <gtest/gtest.h>

#include "BattleFixture.h"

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
    Lines().BreakLine(ba);
    Lines().CheckAndRefreshLine();
    EXPECT_FALSE(ab->IsHalf()) << "its partner is gone";
    EXPECT_EQ(ab->DrawnEnd(), (engine::Vec3{0, 3, 0}));
    EXPECT_TRUE(db->IsHalf());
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
