#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/ActorLevelPoint.h"
#include "battle/LineController.h"

namespace {

using namespace actors;

class NoFreeLineCueTest : public BattleTest {};

// A press on the player's building with every line in use shakes its label and
// markers; the building itself does not move and no drag begins. A rival's building
// gives no cue.
TEST_F(NoFreeLineCueTest, APressWithoutAFreeLineShakesOnlyTheLook) {
    Play({{1, Camp, Player, 5, 0, -2, 5}, {2, Camp, Neutral, 3, 0, 2}, {3, Camp, AiA, 5, 2, 0, 5}});
    Lay(1, 2);  // power 5: one line, now in use
    auto* controller = LineController::Instance();
    const struct {
        int actor;
        bool cue;
    } cases[] = {{1, true}, {3, false}};
    for (auto c : cases) {
        GameFightActor* a = Actor(c.actor);
        const auto at = a->transform().Position();
        controller->OnGameActorPointerDown(a);
        if (c.cue) {
            EXPECT_TRUE(controller->tempLineGameActors.empty()) << "no drag begins";
        }
        controller->tempLineGameActors.clear();
        EXPECT_EQ(a->actorLevelPoint->Cueing(), c.cue) << c.actor;
        RunFor(0.1);
        EXPECT_EQ(a->transform().Position().x, at.x);
        if (c.cue) {
            EXPECT_NE(a->actorLevelPoint->transform().LocalPosition().x, 0.f) << "it shakes";
            RunFor(ActorLevelPoint::CueSeconds);
            EXPECT_FALSE(a->actorLevelPoint->Cueing());
            EXPECT_EQ(a->actorLevelPoint->transform().LocalPosition().x, 0.f) << "and settles";
        }
    }
}

}  // namespace
