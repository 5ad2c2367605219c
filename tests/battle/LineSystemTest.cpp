// Line drawing rules of the line system on the fake clock.
#include <gtest/gtest.h>

#include "BattleFixture.h"

namespace {

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Player = ActorGroupType::Player;
constexpr auto AiA = ActorGroupType::AI_A;

TEST_F(BattleTest, OnlyLinesWithAnOppositePartnerAreDrawnAsHalves) {
    Play({{1, Camp, Player, 40, 0, -3}, {2, Camp, AiA, 40, 0, 3}, {3, Camp, Player, 40, 3, 0}, {4, Camp, Player, 40, -3, 0}});
    auto ab = Lay(1, 2), ba = Lay(2, 1), ac = Lay(1, 3), cb = Lay(3, 2), db = Lay(4, 2), bd = Lay(2, 4);
    Lines().CheckAndRefreshLine();
    struct Case {
        const LineModelPtr& line;
        bool half;
    };
    for (const Case& c : {Case{ab, true}, Case{ba, true}, Case{ac, false}, Case{cb, false}, Case{db, true}, Case{bd, true}}) {
        EXPECT_EQ(c.line->IsHalf(), c.half) << c.line->beginGameActor->ownActorData->actorID << " to "
                                            << c.line->endGameActor->ownActorData->actorID;
    }
    Lines().BreakLine(ba);
    Lines().CheckAndRefreshLine();
    EXPECT_FALSE(ab->IsHalf()) << "its partner is gone";
    EXPECT_EQ(ab->DrawnEnd(), (engine::Vec3{0, 3, 0}));
    EXPECT_TRUE(db->IsHalf());
}

}  // namespace
