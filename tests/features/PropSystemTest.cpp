/*
 * Checks how prop counts, working props and the three battle effects behave, and how a reward is
 * shown. Tests reach the one PropSystem through App, set up buildings with Play and find them
 * again by the ids given there. Bomb and freeze take effect after a delay, so the tests move time
 * on in steps and look just before and after the expected moment. Handlers added to the system's
 * events capture locals of the test, so they are removed before it ends. The last test runs a
 * battle at the largest allowed levels.
 */
#include "features/PropSystem.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/ActorConfig.h"
#include "battle/GameEffectManager.h"
#include "battle/LevelLoader.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "features/GoodsConfig.h"

namespace {

using namespace actors;

// The ids under which the goods catalogue and the prop system know these props.
constexpr int Bomb = 101, Intensify = 102, Frozen = 103;

class PropSystemTest : public BattleTest {
protected:
    PropSystem& Props() { return App::Instance().GetSystem<PropSystem>(); }
};

TEST_F(PropSystemTest, StocksStartAtTwoAndRewardsCreditCoinsAndProps) {
    for (int id : {Bomb, Intensify, Frozen}) EXPECT_EQ(Props().FindProp(id)->Value(), 2);
    std::vector<std::pair<int, int>> changes;
    const auto sub =
        Props().OnPropCountChanged.Add([&](int id, int n) { changes.emplace_back(id, n); });
    RewardClaimHandle::ClaimReward({1, 30}, false);
    // From a balance of 0, 30 plus 60 gives the 90 expected below: passing true doubles the
    // reward.
    RewardClaimHandle::ClaimReward({1, 30}, true);
    EXPECT_EQ(App::Instance().CurrencyModel().Coin.Value(), 90);
    RewardClaimHandle::ClaimReward({Frozen, 1}, false);
    // Five are asked for and two are there, so the count ends at 0 rather than at -3.
    Props().UseProp(Bomb, 5);
    // The event carries the new count, not the difference: 2 + 1 = 3 for the reward and 0 for the
    // bomb. The two coin rewards leave no trace in this list.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{Frozen, 3}, {Bomb, 0}}));
    EXPECT_EQ(GoodsExtension::GetGoodsNum(GoodsConfig::Instance().GetConfigByID(Frozen)), 3);
    EXPECT_EQ(GoodsExtension::GetGoodsNum(GoodsConfig::Instance().GetConfigByID(1)), 90);
    EXPECT_EQ(GoodsExtension::GetGoodsNum(nullptr), 0);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "GetGoodsNum GoodsData null"));
    EXPECT_EQ(Props().FindProp(999), nullptr);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "[Error] PropSystem FindProp Can't Find ID:999"));
    // The handler writes to the local list, so it has to go before the list does.
    Props().OnPropCountChanged.Remove(sub);
}

TEST_F(PropSystemTest, WorkingPropsNotifyOnlyOnChangeAndTheBoosterHalvesPlayerProduction) {
    int events = 0;
    const auto sub = Props().OnWorkingPropChanged.Add([&] { ++events; });
    const auto& cfg = ActorConfig::Instance();
    // Both times are read before the prop works; the same calls are repeated later to see the
    // change.
    const float player = cfg.GetCreateChildTime(Camp, 5, Player, 1);
    const float enemy = cfg.GetCreateChildTime(Camp, 5, AiA, 1);
    Props().AddWorkProp(Intensify);
    // Adding a prop that already works changes nothing and raises no event. Removing it twice
    // below is treated alike, which makes two events for four calls.
    Props().AddWorkProp(Intensify);
    EXPECT_EQ(events, 1);
    EXPECT_FLOAT_EQ(cfg.GetCreateChildTime(Camp, 5, Player, 1), player / 2);
    EXPECT_FLOAT_EQ(cfg.GetCreateChildTime(Camp, 5, AiA, 1), enemy);
    Props().RemoveWorkProp(Intensify);
    Props().RemoveWorkProp(Intensify);
    EXPECT_EQ(events, 2);
    Props().OnWorkingPropChanged.Remove(sub);
}

TEST_F(PropSystemTest, TheBoosterGlowShowsOnThePlayersBuildingsWhileItWorks) {
    Play({{1, Camp, Player, 20, 0, -3}, {2, Camp, AiA, 12, 0, 2}});
    Props().AddWorkProp(Intensify);
    EXPECT_TRUE(Actor(1)->playerIntensifyEffect->activeSelf());
    EXPECT_FALSE(Actor(2)->playerIntensifyEffect->activeSelf());
    Props().RemoveWorkProp(Intensify);
    EXPECT_FALSE(Actor(1)->playerIntensifyEffect->activeSelf());
}

// Actor 4 has the highest level, 50, but is neutral, so the choice falls between 12 and 30 and
// actor 3 is hit.
TEST_F(PropSystemTest, BombHitsTheStrongestOpponentAndBreaksItsLinesEvenAtZero) {
    Play({{1, Camp, Player, 20, 0, -3},
          {2, Camp, AiA, 12, -1.5f, 2},
          {3, Camp, AiB, 30, 1.5f, 2},
          {4, Camp, Neutral, 50, 0, 0.5f}});
    EXPECT_EQ(Props().FindBombTargetActor(), Actor(3))
        << "computer buildings before neutral ones, strongest first";
    // Gives the target a line, so that there is something for the bomb to break.
    Lay(3, 1);
    Props().ApplyBattleEffect(Bomb);
    // The hit comes with a delay: nothing has happened after 0.9 s, and by 1.15 s the level is
    // down from 30 to 0.
    RunFor(0.9);
    EXPECT_EQ(Actor(3)->ownActorData->level, 30);
    RunFor(0.25);
    EXPECT_EQ(Actor(3)->ownActorData->level, 0);
    EXPECT_TRUE(Actor(3)->relatedLines.empty());
    Lay(3, 1);
    // A direct call skips the delay. The level is already 0 and must not go below it, yet the new
    // line is still removed.
    Props().HandlePropBomb(Actor(3));
    EXPECT_EQ(Actor(3)->ownActorData->level, 0);
    EXPECT_TRUE(Actor(3)->relatedLines.empty());
}

TEST_F(PropSystemTest, FreezeStopsOtherBuildingsForFiveSecondsUnlessTheirStateChanged) {
    Play({{1, Camp, Player, 20, 0, -3},
          {2, Camp, AiA, 12, -1.5f, 2},
          {3, Camp, Neutral, 5, 1.5f, 2}});
    Props().ApplyBattleEffect(Frozen);
    // The freeze sets in after a short delay, so the states are read 1.1 s after the call.
    RunFor(1.1);
    EXPECT_EQ(Actor(2)->NowActorState(), ActorState::Frozen);
    EXPECT_EQ(Actor(3)->NowActorState(), ActorState::Frozen);
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Playing);
    EXPECT_TRUE(Actor(2)->frozenEffect->gameObject().activeSelf());
    const int before = Actor(2)->ownActorData->level;
    RunFor(2.0);
    EXPECT_EQ(Actor(2)->ownActorData->level, before) << "a frozen building does not grow";
    Actor(3)->EnterState(ActorState::Pause);  // something else changed it meanwhile
    // Now 6.2 s have passed since the call, more than the delay of at most 1.1 s and the five
    // seconds of freezing together.
    RunFor(3.1);
    EXPECT_EQ(Actor(2)->NowActorState(), ActorState::Playing);
    // The thaw ends the state of a building only if that is still Frozen; actor 3 was moved to
    // Pause meanwhile and keeps it. Its frost effect is switched off regardless.
    EXPECT_EQ(Actor(3)->NowActorState(), ActorState::Pause);
    EXPECT_FALSE(Actor(3)->frozenEffect->gameObject().activeSelf()) << "the frost goes in any case";
}

TEST_F(PropSystemTest, APauseNeitherEndsNorOutlastsTheFreeze) {
    Play({{1, Camp, Player, 20, 0, -3}, {2, Camp, AiA, 12, -1.5f, 2}});
    GameManager& game = *GameManager::Instance();
    Props().ApplyBattleEffect(Frozen);
    RunFor(1.1);
    const int before = Actor(2)->ownActorData->level;
    game.Pause();
    RunFor(1.0);
    game.Continue();
    EXPECT_EQ(Actor(2)->NowActorState(), ActorState::Frozen) << "resuming does not thaw it";
    // Each building returns to the state it had before the pause, so the player's goes on playing
    // while the other stays frozen.
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Playing);
    RunFor(1.0);
    EXPECT_EQ(Actor(2)->ownActorData->level, before);
    // The freeze runs out while paused: the building waits for the resume like the rest.
    game.Pause();
    // The freeze keeps counting during pauses: 1.1 + 1.0 + 1.0 + 3.0 makes 6.1 s since the call,
    // enough for it to end. The building must not start playing before Continue.
    RunFor(3.0);
    EXPECT_EQ(Actor(2)->NowActorState(), ActorState::Pause);
    game.Continue();
    EXPECT_EQ(Actor(2)->NowActorState(), ActorState::Playing);
}

TEST_F(PropSystemTest, RewardEntryShowsTheGoodsIconAndCount) {
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Reward", nullptr);
    auto* entry = go->AddComponent<GoodsRewardEntry>();
    engine::GameObject* icon = engine::CreateUIObject(tw.world(), "Icon", go);
    // Deliberately wide, so that the check below can tell a square fitted to the height (120 by
    // 120) from an unchanged size.
    icon->GetComponent<engine::RectTransform>()->sizeDelta = {300, 120};
    entry->_iconImage = icon->AddComponent<engine::Image>();
    entry->_textCoinNum =
        engine::CreateUIObject(tw.world(), "Count", go)->AddComponent<engine::Text>();
    const RewardData coins{1, 30};
    entry->SetData(&coins);
    EXPECT_EQ(entry->_iconImage->sprite, "icon_coin");
    EXPECT_EQ(entry->_textCoinNum->text, "30");
    EXPECT_EQ(icon->GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vec2{120, 120}))
        << "square art, same height";
    entry->SetData(nullptr);
    EXPECT_EQ(entry->NowRewardData()->Count, 30) << "no data keeps the display";
    // The entry takes over the new data even when the catalogue lacks the id, but the icon and the
    // text stay, so the 7 never shows.
    const RewardData unknown{4242, 7};
    entry->SetData(&unknown);
    EXPECT_EQ(entry->NowRewardData()->GoodsID, 4242);
    EXPECT_EQ(entry->_textCoinNum->text, "30")
        << "an id outside the catalogue keeps icon and count";
}

TEST_F(BattleTest, TheLargestPowersFightWithoutOverflow) {
    constexpr int Max = LevelLimits::MaxPower;
    // Actor 1 starts one below Max so that a single reinforcement can carry it over; the others
    // start at Max.
    Play({{1, Camp, Player, Max - 1, -1.5f, -2, Max},
          {2, Tank, Player, Max, 1.5f, -2, Max},
          {3, Tank, AiA, Max, -1.5f, 2, Max},
          {4, Camp, AiA, Max, 1.5f, 2, Max},
          {5, ActorType::Building_Tower, Player, Max, 3.2f, 2, Max}},
         7);
    Lay(1, 3);
    Lay(2, 1);  // tank troops bring 2 each: past the cap
    RunFor(6);
    EXPECT_EQ(Actor(1)->ownActorData->level, Max + 1)
        << "reinforced once past its cap, then troops are sent on";
    EXPECT_LT(Actor(3)->ownActorData->level, Max) << "worn down by the player's troops";
    EXPECT_LT(Actor(4)->ownActorData->level, Max) << "struck by the tower";
    // Added up as double, so that five levels near Max cannot overflow an int on the way.
    double sum = 0;
    for (int id : {1, 2, 3, 4, 5}) sum += Actor(id)->ownActorData->level;
    EXPECT_FLOAT_EQ(Actors().GetGameProgressDatas()[0].allActorLevelSum, static_cast<float>(sum));
    App::Instance().GetSystem<PropSystem>().HandlePropBomb(Actor(3));
    EXPECT_EQ(Actor(3)->ownActorData->level, 0);
    // Nothing is checked after this second; it lets the battle go on with actor 3 at zero.
    RunFor(1);
}

}  // namespace
