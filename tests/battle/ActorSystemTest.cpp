// The registry: its queries for the computer's targets, its pools, the booster pushed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "engine/GameObject.h"

namespace {

using namespace actors;

int IdOf(const GameActor* a) {
    return a ? a->ownActorData->actorID : 0;
}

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
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 3)
        << "relation scores weigh the distance";
    tree->ShowActor();
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 2)
        << "blocked: the next score, the earlier of a tie";
    Lay(1, 2);
    EXPECT_EQ(IdOf(Actors().FindCanLinkBestScoreEnemyActor(*g)), 5)
        << "a building already targeted is not listed";
    Lay(1, 5);
    EXPECT_EQ(Actors().FindCanLinkBestScoreEnemyActor(*g), nullptr);
    EXPECT_EQ(IdOf(Actors().FindCanLinkFriendActor(*g)), 6) << "the own building, never itself";
    EXPECT_EQ(Actors().FindCanLinkFriendActor(*Actor(6)), g);
}

// The pick by its definition: candidates sorted by score (stably), the first with a
// viable line.
GameActor* BestByDefinition(const GameFightActor& g, bool enemy) {
    std::vector<std::pair<float, GameActor*>> scored;
    for (GameActor* a : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
        if (!a->ownActorData || a->ownActorData->IsBarrier() || g.HasAttackTarget(a)) continue;
        if (enemy ? a->Owner() == g.Owner() : (a == &g || a->Owner() != g.Owner())) continue;
        scored.push_back({a->GetScore(g), a});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [score, a] : scored) {
        if (App::Instance().GetSystem<LineSystem>().CheckLineViable(g.transform().Position(),
                                                                    a->transform().Position()))
            return a;
    }
    return nullptr;
}

// A computer camp in a ring of trees asks for a target again and again; the answer
// follows every change of what it can reach and of who is a candidate.
TEST_F(BattleTest, BoxedInCampFollowsTreesThatHideAndShowAndOwnersThatChange) {
    std::vector<ActorSpec> level = {{1, Camp, AiA, 12, 0, 0, 64, 1e6f},
                                    {2, Camp, Player, 9, 2.5f, 0.3f},
                                    {3, Camp, Player, 7, -2.2f, 1.9f},
                                    {4, Camp, Neutral, 5, 0.4f, -2.6f},
                                    {5, Camp, AiA, 6, -1.8f, -2.1f, 64, 1e6f}};
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.f;
        level.push_back({10 + i, Tree, Neutral, 0, 0.45f * std::cos(a), 0.45f * std::sin(a), 0});
    }
    Play(level);
    GameFightActor* g = Actor(1);
    auto tree = [&](int i) { return Actors().FindActorByID(10 + i); };
    auto expected = [&] {
        GameActor* e = BestByDefinition(*g, true);
        return e ? e : BestByDefinition(*g, false);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"boxed in", [] {}},
        {"a gap towards 2", [&] { tree(0)->HideActor(); }},
        {"closed again", [&] { tree(0)->ShowActor(); }},
        {"a gap towards 3", [&] { tree(3)->HideActor(); }},
        {"3 taken by the computer", [&] { Actor(3)->ownActorData->actorGroupType = AiA; }},
        {"a second gap", [&] { tree(6)->HideActor(); }},
        {"a line to the best laid", [&] { Lay(1, 4); }},
        {"every tree back",
         [&] {
             tree(3)->ShowActor();
             tree(6)->ShowActor();
         }},
    };
    int reached = 0, boxed = 0;
    for (const Step& step : steps) {
        step.change();
        GameActor* want = expected();
        for (int ask = 0; ask < 3; ++ask)  // the second and later asks are the kept answer
            EXPECT_EQ(Actors().FindCanLinkTarget(*g), want) << step.what << ", ask " << ask;
        ++(want ? reached : boxed);
    }
    EXPECT_GT(reached, 0) << "the table holds no gap at all";
    EXPECT_GT(boxed, 0) << "the table never boxes the camp in";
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
    EXPECT_GT(Actors().NowLevelActorChilds().size(), 0u)
        << "the next battle sends troops as before";
}

// Compares the registry's by-route search with a walk over every troop under way, at
// points all over the field, from inside the update phase where troops are sent,
// sent on at full buildings and struck in the same frame.
class RangeProbe : public engine::Component {
public:
    void Update() override {
        auto& actors = App::Instance().GetSystem<ActorSystem>();
        ++frame;
        if (frame % 7 == 0 && sender && receiver) {
            // Sent in the middle of a frame: found at once where it stands.
            actors.CreateMoveChild(sender->gameObject().Parent(), sender, receiver, line);
            Check(actors, sender->transform().Position());
        }
        const std::vector<ActorChild*>& troops = actors.NowLevelActorChilds();
        if (frame % 5 == 0 && !troops.empty()) {
            ActorChild* spent = troops[static_cast<std::size_t>(frame) % troops.size()];
            const engine::Vec3 where = spent->transform().Position();
            actors.RecoverChild(spent);
            Check(actors, where);
        }
        for (float x = -4; x <= 4; x += 1) {
            for (float y = -4; y <= 4; y += 1) Check(actors, {x, y, 0});
        }
    }
    void Check(const ActorSystem& actors, engine::Vec3 at) {
        for (const ActorGroupType owner :
             {ActorGroupType::Player, ActorGroupType::AI_A, ActorGroupType::None}) {
            for (const float range : {0.4f, 1.3f, 2.3f}) {
                std::vector<ActorChild*> expected;
                for (ActorChild* c : actors.NowLevelActorChilds()) {
                    if (c->ChildData.groupType != owner &&
                        engine::Vec3::Distance(c->transform().Position(), at) <= range)
                        expected.push_back(c);
                }
                if (actors.FindEnemyChildsInRange(owner, at, range) != expected) ++mismatches;
                if (!expected.empty()) ++nonEmpty;
            }
        }
    }
    GameFightActor* sender = nullptr;
    GameActor* receiver = nullptr;
    LineModelPtr line;
    int frame = 0, mismatches = 0, nonEmpty = 0;
};

TEST_F(BattleTest, TroopsInRangeByRouteAreThoseOfAWalkOverEveryTroop) {
    // Camp 2 is full, so what camp 1 sends it goes on to camp 3 or 4; computer camp 5
    // sends head-on against camp 1, and a tower strikes troops by the way.
    Play({{1, Camp, Player, 40, -1, -3},
          {2, Camp, Player, 64, 0, 1, 64},
          {3, Camp, Neutral, 60, 3, 3},
          {4, Camp, Neutral, 60, -3, 2.5f},
          {5, Camp, AiA, 60, 2, -3},
          {6, ActorType::Building_Tower, AiA, 5, 1.5f, 1}});
    Lay(1, 2);
    Lay(2, 3);
    Lay(2, 4);
    Lay(5, 1);
    Lay(1, 5);
    auto* probe = tw.world().CreateGameObject("probe")->AddComponent<RangeProbe>();
    probe->sender = Actor(5);
    probe->receiver = Actor(3);
    probe->line = Lay(5, 3);
    RunFor(8);
    EXPECT_EQ(probe->mismatches, 0);
    EXPECT_GT(probe->nonEmpty, 300) << "the probe found troops often";
    EXPECT_GT(Actor(3)->ownActorData->level + Actor(4)->ownActorData->level, 0);
    EXPECT_LT(Actor(3)->ownActorData->level + Actor(4)->ownActorData->level, 120)
        << "troops were sent on from camp 2";
}

// A pool that never runs dry hands objects back first-in first-out while its list
// drops the taken front.
// The booster as the props push it in: the player's production and glow follow it,
// and listeners hear only real changes.
TEST_F(BattleTest, APushedBoosterSpeedsUpAndLightsOnlyThePlayersBuildings) {
    Play({{1, Camp, Player, 20, 0, -3}, {2, Camp, AiA, 12, 0, 2}});
    const auto& cfg = ActorConfig::Instance();
    const float player = cfg.GetCreateChildTime(Camp, 5, Player, 1);
    const float enemy = cfg.GetCreateChildTime(Camp, 5, AiA, 1);
    int changes = 0;
    const auto sub = Actors().OnPlayerIntensifyChanged.Add([&] { ++changes; });
    Actors().SetPlayerIntensify(true, 0.5f);
    Actors().SetPlayerIntensify(true, 0.5f);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(cfg.GetCreateChildTime(Camp, 5, Player, 1), player * 0.5f);
    EXPECT_FLOAT_EQ(cfg.GetCreateChildTime(Camp, 5, AiA, 1), enemy);
    EXPECT_TRUE(Actor(1)->playerIntensifyEffect->activeSelf());
    EXPECT_FALSE(Actor(2)->playerIntensifyEffect->activeSelf());
    Actors().SetPlayerIntensify(false, 1.0f);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(cfg.GetCreateChildTime(Camp, 5, Player, 1), player);
    EXPECT_FALSE(Actor(1)->playerIntensifyEffect->activeSelf());
    Actors().OnPlayerIntensifyChanged.Remove(sub);
}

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
