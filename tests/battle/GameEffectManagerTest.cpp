/*
 * Checks which frost a frozen building gets and how long the battle's other effects stay on. The
 * frost component is tried alone on hand-made objects, while the other effects need a whole
 * battle, because a growing camp is what sets off the level-up effect. That second test is one
 * timeline whose waits fall on either side of an effect's end, so changing one wait shifts what
 * the later checks see.
 */
#include "battle/GameEffectManager.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/GameObject.h"
#include "framework/PoolManager.h"

namespace {

TEST(ActorFrozenEffectTest, LargeFrostForBigBuildings) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("frost", nullptr, false);
    auto* frost = go->AddComponent<ActorFrozenEffectManager>();
    frost->frozenLowObj = tw.world().CreateGameObject("low", go);
    frost->frozenHighObj = tw.world().CreateGameObject("high", go);
    // The switch to the large frost depends on the type as well as the level: at 10 a camp has it
    // and a tank does not.
    struct Case {
        ActorType type;
        int level;
        bool high;
    } cases[] = {{ActorType::Building_Camp, 10, true},
                 {ActorType::Building_Camp, 9, false},
                 {ActorType::Building_Tank, 10, false},
                 {ActorType::Building_Tank, 30, true}};
    for (auto c : cases) {
        ActorData d;
        d.actorType = c.type;
        d.level = c.level;
        frost->ShowEffect(d);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(frost->frozenHighObj->activeSelf(), c.high) << ActorTypeName(c.type) << c.level;
        EXPECT_EQ(frost->frozenLowObj->activeSelf(), !c.high);
    }
    frost->HideEffect();
    EXPECT_FALSE(go->activeSelf());
}

class GameEffectTest : public BattleTest {};

TEST_F(GameEffectTest, PooledEffectsReturnAfterTheirTimeAndTheBombCallsBackWithoutStartNodes) {
    Play({{1, ActorType::Building_Camp, ActorGroupType::Player, 9, 0, -2},
          {2, ActorType::Building_Camp, ActorGroupType::None, 5, 0, 2}});
    auto* effects = GameEffectManager::Instance();
    auto* pools = PoolManager::Instance();
    const std::size_t objects = tw.world().ObjectCount();
    // The camp starts at 9 and grows to 10 after about 1 s. The 1.5 s effect is then over by about
    // 2.5 s, before the second check at 2.7 s.
    RunFor(1.1);  // the player's camp reaches 10: a level-up effect
    auto* levelUp = pools->GetRecycler(GameEffectManager::LevelUpEffectName);
    ASSERT_NE(levelUp, nullptr);
    int active = 0;
    for (auto& r : levelUp->GetObjectList()) active += r && r->gameObject().activeSelf();
    EXPECT_EQ(active, 1);
    RunFor(1.6);
    active = 0;
    for (auto& r : levelUp->GetObjectList()) active += r && r->gameObject().activeSelf();
    EXPECT_EQ(active, 0) << "freed after 1.5 s";
    EXPECT_EQ(tw.world().ObjectCount(), objects) << "pooled: nothing is created";

    // With no start points left the callback must still come, between 0.9 and 1.1 s after the
    // call.
    effects->propBombEffectBeginPoints.clear();
    bool called = false;
    effects->ShowPropBombFireEffect({0, 0, 0}, [&] { called = true; });
    RunFor(0.9);
    EXPECT_FALSE(called);
    RunFor(0.2);
    EXPECT_TRUE(called);

    effects->ShowWinEffect();
    EXPECT_TRUE(effects->winEffect->activeSelf());
    RunFor(2.1);
    EXPECT_FALSE(effects->winEffect->activeSelf());
}

}  // namespace
