// The registry's queries for the computer's targets.
#include <gtest/gtest.h>

#include "BattleFixture.h"

namespace {

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Tree = ActorType::Barrier_Tree_One;
constexpr auto Player = ActorGroupType::Player;
constexpr auto Neutral = ActorGroupType::None;
constexpr auto AiA = ActorGroupType::AI_A;

int IdOf(const GameActor* a) { return a ? a->ownActorData->actorID : 0; }

TEST_F(BattleTest, BestEnemyIsTheLowestScoredViableCandidateAndTheEarlierOnATie) {
    // Scores as seen from camp 1: neutral 3 is 2.4 x 0.8 = 1.92, player camps 2 and 5 are
    // 2.0 each; the tree stands between 1 and 3.
    Play({{1, Camp, AiA, 40, 0, 0},
          {2, Camp, Player, 5, 0, 2},
          {3, Camp, Neutral, 5, 2.4f, 0},
          {4, Tree, Neutral, 0, 1.2f, 0},
          {5, Camp, Player, 5, -2, 0},
          {6, Camp, AiA, 5, 0, -3}});
    GameFightActor* g = Actor(1);
    GameActor* tree = Actors().FindActorByID(4);
    tree->HideActor();
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 3) << "relation scores weigh the distance";
    tree->ShowActor();
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 2) << "blocked: the next score, the earlier of a tie";
    Lay(1, 2);
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 5) << "a building already targeted is not listed";
    Lay(1, 5);
    EXPECT_EQ(Actors().FindCanLinkBestScoreEnemyActor(*g), nullptr);
    EXPECT_EQ(IdOf(Actors().FindCanLinkFriendActor(*g)), 6) << "the own building, never itself";
    EXPECT_EQ(Actors().FindCanLinkFriendActor(*Actor(6)), g);
}

TEST_F(BattleTest, UnloadingTheSceneForgetsTroopsUnderWayAndPooled) {
    Play({{1, Camp, Player, 40, 0, -3}, {2, Camp, Player, 64, 0, 3, 64}});
    auto line = Lay(1, 2);
    RunFor(6);
    Lines().BreakLine(line);
    RunFor(1.5);  // the troops on the way arrive one by one into the pool, none are sent
    ASSERT_GT(Actors().NowLevelActorChilds().size(), 0u);
    ASSERT_GT(Actors().PooledChildCount(), 0u);
    tw.world().LoadSceneNow("Game");
    EXPECT_TRUE(Actors().NowLevelActorChilds().empty());
    EXPECT_EQ(Actors().PooledChildCount(), 0u);
    Play({{1, Camp, Player, 40, 0, -3}, {2, Camp, Player, 64, 0, 3, 64}});
    Lay(1, 2);
    RunFor(2);
    EXPECT_GT(Actors().NowLevelActorChilds().size(), 0u) << "the next battle sends troops as before";
}

// A pool that never runs dry hands objects back first-in first-out while its list
// drops the taken front.
TEST(FifoPoolTest, KeepsFirstInFirstOutThroughManyCyclesWithoutRunningDry) {
    int objects[8] = {};
    FifoPool<int> pool;
    for (int i = 0; i < 3; ++i) pool.Push(&objects[i]);
    int next = 3;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_EQ(pool.Pop(), &objects[cycle % 8]);
        pool.Push(&objects[next++ % 8]);
        ASSERT_EQ(pool.Size(), 3u);
    }
    pool.Erase(&objects[(1000 + 1) % 8]);
    EXPECT_EQ(pool.Pop(), &objects[1000 % 8]);
    EXPECT_EQ(pool.Pop(), &objects[(1000 + 2) % 8]);
    EXPECT_TRUE(pool.Empty());
}

}  // namespace
