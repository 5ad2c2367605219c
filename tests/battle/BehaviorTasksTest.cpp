// Computer camps and towers acting through their behaviour trees.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/ActorChild.h"
#include "battle/GameTowerActor.h"
#include "engine/BehaviorTree.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {

using namespace actors;
using Pairs = std::vector<std::pair<int, int>>;

// These tests let computer camps and towers act through their behaviour trees on the fixture's
// stepped clock and check the lines, powers and owners that result. Each test builds a level with
// Play, advances it with RunFor and looks buildings up by ID. LineIds reduces the line system's
// state to (from, to) ID pairs in list order, so a comparison also checks which line was laid
// first.
class BehaviorTasksTest : public BattleTest {
protected:
    Pairs LineIds() {
        Pairs out;
        for (auto& l : Lines().AllLines())
            out.emplace_back(l->beginGameActor->ownActorData->actorID,
                             l->endGameActor->ownActorData->actorID);
        return out;
    }
};

TEST_F(BehaviorTasksTest, ComputerCampTakesTheLowerScoredTargetFirstThenTheOther) {
    // Neutral relation scores lower than enemy, so the farther neutral wins over the nearer player
    // camp.
    Play({{1, Camp, AiA, 20, 0, 0, 64, 0.5f},
          {2, Camp, Player, 5, 0, -1.6f},
          {3, Camp, Neutral, 5, 0, 1.8f}});
    RunFor(0.45);
    // The last field of camp 1 sets its wait to 0.5 s: nothing is laid at 0.45 s, and the first
    // line exists by 0.85 s.
    EXPECT_TRUE(LineIds().empty()) << "the tree waits for beginWaitTime";
    RunFor(0.4);
    EXPECT_EQ(LineIds(), (Pairs{{1, 3}}));
    RunFor(1.5);
    EXPECT_EQ(LineIds(), (Pairs{{1, 3}, {1, 2}}));
}

TEST_F(BehaviorTasksTest, BlockedCampFallsBackToItsOwnBuildingOrWaits) {
    // Camp 1's only enemy is behind stone 3.
    Play({{1, Camp, AiA, 20, 0, 0, 64, 0},
          {2, Camp, Player, 5, 0, -2},
          {3, Stone, Neutral, 0, 0, -1},
          {4, Camp, AiA, 5, 2, 0}});
    // Stone 3 at y -1 sits on the straight path from camp 1 at y 0 to camp 2 at y -2, which leaves
    // only friendly camp 4 to link to.
    RunFor(1.0);
    EXPECT_EQ(LineIds(), (Pairs{{1, 4}})) << "its own camp";
    Actor(1)->ChangeActorBehaviorTree(false);
    EXPECT_FALSE(Actor(1)->actorBehaviorTree->IsRunning());

    // A second Play sets up a new level within the same test, so Actor(1) is looked up afresh
    // below.
    Play({{1, Camp, AiA, 20, 0, 2, 64, 0},
          {2, Camp, Player, 5, 0, -2},
          {3, Stone, Neutral, 0, 0, 0}});
    RunFor(2.0);
    EXPECT_TRUE(LineIds().empty()) << "no viable line and no friend: it waits";
    EXPECT_TRUE(Actor(1)->actorBehaviorTree->IsRunning());
}

TEST_F(BehaviorTasksTest, TowersStrikeTroopsBeforeBuildingsAndNeverTheirOwnSide) {
    // A neutral tower (range 1.3) beside the path of a player's line to an opponent.
    // Buildings are capped so that growth does not hide the strikes.
    Play({{1, Camp, Player, 5, -2, 0, 5},
          {2, Camp, AiA, 30, 1.8f, 0, 30},
          {3, Tower, Neutral, 5, 0, 0.5f},
          {4, Camp, AiB, 0, -0.5f, 1.5f, 0},
          {5, Camp, AiB, 12, 0.6f, 1.5f, 12}});
    auto* tower = dynamic_cast<GameTowerActor*>(Actor(3));
    ASSERT_NE(tower, nullptr);
    RunFor(0.1);
    EXPECT_TRUE(tower->lightAttack->gameObject().activeSelf())
        << "no troop in range: the bolt hits a building";
    // Building 5 is about 1.17 from the tower and takes one strike, 12 to 11. Building 4 is nearer
    // at about 1.12 but has power 0, and building 2 is out of range at about 1.87.
    EXPECT_EQ(Actor(5)->ownActorData->level, 11);
    Lay(1, 2);
    RunFor(6);
    // Camp 2 starts at its cap of 30, so regrowth could not push it higher and a single troop
    // getting through would show as a loss.
    EXPECT_EQ(Actor(2)->ownActorData->level, 30) << "every troop is struck before it arrives";
    EXPECT_GE(Actor(5)->ownActorData->level, 9)
        << "while troops are in range, buildings are spared";
    EXPECT_EQ(Actor(4)->ownActorData->level, 0) << "a building at 0 is never a target";
    EXPECT_EQ(Actor(4)->Owner(), AiB) << "towers weaken but never capture";
}

TEST_F(BehaviorTasksTest, PlayerTowerIgnoresPlayerTroopsAndPausedTowersDoNothing) {
    Play({{1, Camp, Player, 20, 0, -2},
          {2, Camp, Neutral, 60, 0, 2},
          {3, Tower, Player, 5, 0.6f, 0}});
    Lay(1, 2);
    RunFor(3);
    EXPECT_LT(Actor(2)->ownActorData->level, 60) << "the player's troops pass its tower";
    // A sending camp neither spends power nor grows, so it stays at 20.
    EXPECT_EQ(Actor(1)->ownActorData->level, 20);

    Play({{1, Camp, AiA, 20, 0, -2, 64},
          {2, Camp, Neutral, 60, 0, 2},
          {3, Tower, Player, 5, 0.6f, 0}});
    Lay(1, 2);
    // Pausing straight after the line is laid means no wave has left yet, hence the empty troop
    // list after 3 s.
    GameManager::Instance()->Pause();
    RunFor(3);
    EXPECT_EQ(Actor(2)->ownActorData->level, 60);
    EXPECT_TRUE(Actors().NowLevelActorChilds().empty());
    GameManager::Instance()->Continue();
    RunFor(3);
    EXPECT_EQ(Actor(2)->ownActorData->level, 60)
        << "once playing, the tower strikes every enemy troop";
}

TEST_F(BehaviorTasksTest, TowerRangeAndBoltOriginFollowThePowerBand) {
    Play({{1, Tower, Player, 9, 0, 0}, {2, Camp, Player, 20, 0, -2}});
    auto* tower = dynamic_cast<GameTowerActor*>(Actor(1));
    RunFor(0.1);
    // The ring's scale is a diameter: 2.6 is twice the range of 1.3.
    EXPECT_FLOAT_EQ(tower->attackRangeObj->transform().LocalScale().x, 2.6f);
    const float y1 = tower->lightBallEffectObj->transform().Position().y;
    Lay(2, 1);
    // The first wave leaves at 0.8 s and needs at most 2 / 1.8 = 1.11 s, so one friendly troop has
    // raised the tower from 9 to 10, the next band.
    RunFor(0.8 + 1.2);
    EXPECT_EQ(tower->ownActorData->level, 10);
    EXPECT_FLOAT_EQ(tower->attackRangeObj->transform().LocalScale().x, 3.6f);
    EXPECT_GT(tower->lightBallEffectObj->transform().Position().y, y1)
        << "the bolt leaves from the second origin";
}

}  // namespace
