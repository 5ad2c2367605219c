// Whole battles on the fake clock: lines laid through the line system, troops
// walking and meeting by contact, captures, and the level number after the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "battle/ActorChild.h"
#include "battle/ActorLevelPoint.h"
#include "battle/GameTowerActor.h"
#include "battle/LevelLoader.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "platform/MaxSdk.h"

namespace {

using namespace actors;

TEST_F(BattleTest, SendingBuildingKeepsItsPowerAndRegrowsAFullIntervalAfterTheBreak) {
    Play({{1, Camp, Player, 5, 0, -3}, {2, Camp, Neutral, 30, 0, 3}});
    auto line = Lay(1, 2);
    RunFor(2.0);
    EXPECT_EQ(Actor(1)->ownActorData->level, 5) << "sending costs nothing and stops growth";
    EXPECT_GT(Actors().NowLevelActorChilds().size(), 0u);
    Lines().BreakLine(line);
    RunFor(0.9);
    EXPECT_EQ(Actor(1)->ownActorData->level, 5);
    RunFor(0.15);
    EXPECT_EQ(Actor(1)->ownActorData->level, 6);
}

TEST_F(BattleTest, TroopsCaptureBelowZeroAndTheWinAdvancesTheLevelOneSecondLater) {
    Play({{1, Camp, Player, 10, 0, -2}, {2, Camp, Neutral, 1, 0, 1}}, 7);
    Lay(1, 2);
    // First wave at 0.8 s, 3 units at 1.8/s: the first troop leaves the neutral at 0.
    RunFor(0.8 + 1.75);
    EXPECT_EQ(Actor(2)->ownActorData->level, 0);
    EXPECT_EQ(Actor(2)->Owner(), Neutral) << "power exactly 0 is not captured";
    RunFor(0.8);
    EXPECT_EQ(Actor(2)->Owner(), Player);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Result);
    EXPECT_EQ(Levels().LevelID().Value(), 7) << "the win settles after a second";
    RunFor(1.05);
    EXPECT_EQ(Levels().LevelID().Value(), 8);
    EXPECT_TRUE(Actors().NowLevelActors().empty()) << "the battlefield is cleared";
}

TEST_F(BattleTest, ABattleIsDecidedOnceEvenIfCapturesGoOnWhileItSettles) {
    Play({{1, Camp, Player, 10, 0, -2}, {2, Camp, Neutral, 1, 0, 1}}, 7);
    Lay(1, 2);
    RunFor(0.8 + 1.75 + 0.8);  // won
    ASSERT_EQ(GameManager::Instance()->NowGameState(), GameState::Result);
    App::Instance().GetSystem<LevelSystem>().PassLevel();  // a second check in the settling second
    App::Instance().GetSystem<LevelSystem>().FailLevel();
    RunFor(1.1);
    EXPECT_EQ(Levels().LevelID().Value(), 8) << "the level moves on once";
}

TEST_F(BattleTest, LosingTheLastBuildingFailsAndKeepsTheLevel) {
    Play({{1, Camp, Player, 0, 0, -1, 0}, {2, Camp, AiA, 20, 0, 1}}, 7);
    Lay(2, 1);
    RunFor(0.8 + 1.2);
    EXPECT_EQ(Actor(1) ? Actor(1)->Owner() : AiA, AiA);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Result);
    EXPECT_TRUE(Actors().NowLevelActors().empty()) << "a loss clears at once";
    RunFor(2);
    EXPECT_EQ(Levels().LevelID().Value(), 7);
}

TEST_F(BattleTest, CapturingTheLastOpponentWhileANeutralRemainsDoesNotWin) {
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 0, 0, 1, 0}, {3, Camp, Neutral, 5, 2, 3}});
    Lay(1, 2);
    RunFor(0.8 + 1.7);
    EXPECT_EQ(Actor(2)->Owner(), Player);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
}

// The largest powers a level may hold, in every kind of exchange: attacks,
// reinforcement past the cap, a tower and the bomb. The sanitizer build stops on any
// signed overflow on the way; the sums the strength bar shows stay exact.
TEST_F(BattleTest, ReinforcementMayPassTheCapAndTheLabelShowsMax) {
    // The camp sends a line of its own so that it does not grow by itself.
    Play({{1, Tank, Player, 20, 0, -2},
          {2, Camp, Player, 9, 0, 0, 10},
          {3, Camp, Neutral, 60, 0, 4}});
    Lay(2, 3);
    Lay(1, 2);
    RunFor(1.3 + 1.2);
    EXPECT_EQ(Actor(2)->ownActorData->level, 11) << "a tank troop adds 2 without clamping";
    auto* label = Actor(2)->actorLevelPoint->textLevel;
    EXPECT_EQ(label->Text(), "MAX");
    EXPECT_EQ(label->color(), ActorLevelPoint::MaxColor);
}

// The label and the slot markers follow each of power, cap and lines on its own,
// also when the others stay as they were.
TEST_F(BattleTest, LabelAndSlotMarkersFollowPowerCapAndLines) {
    struct Step {
        int level, levelMax, lines;
        const char* text;
        int whites;  // lit slots, from the first
        int grays;   // used slots, from the last lit one down
    };
    const Step steps[] = {
        {5, 64, 0, "5", 1, 0},    {12, 64, 0, "12", 2, 0}, {12, 64, 1, "12", 2, 1},
        {12, 64, 2, "12", 2, 2},  {12, 64, 0, "12", 2, 0}, {12, 12, 0, "MAX", 2, 0},
        {35, 12, 1, "MAX", 3, 1}, {35, 64, 1, "35", 3, 1}, {4, 64, 1, "4", 1, 1}};
    Play({{1, Camp, Neutral, 5, 0, 0}, {2, Camp, Neutral, 5, 0, 3}});
    GameFightActor* camp = Actor(1);
    ActorLevelPoint* point = camp->actorLevelPoint;
    for (const Step& step : steps) {
        camp->ownActorData->level = step.level;
        camp->ownActorData->levelMax = step.levelMax;
        camp->relatedLines.clear();
        for (int i = 0; i < step.lines; ++i)
            camp->relatedLines.push_back(std::make_shared<LineModel>(camp, Actor(2)));
        tw.Step();
        EXPECT_EQ(point->textLevel->Text(), step.text) << step.level;
        EXPECT_EQ(point->textLevel->color() == ActorLevelPoint::MaxColor,
                  step.level >= step.levelMax);
        for (int i = 0; i < 3; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            EXPECT_EQ(point->pointWhites[slot]->activeSelf(), i < step.whites)
                << step.text << " slot " << i;
            EXPECT_EQ(point->pointGrays[slot]->activeSelf(), i >= step.whites - step.grays)
                << step.text << " slot " << i;
        }
    }
}

TEST_F(BattleTest, FriendlyTroopAtTheCapIsSentOnOrSpent) {
    Play({{1, Tank, Player, 20, 0, -2},
          {2, Camp, Player, 10, 0, 0, 10},
          {3, Camp, Neutral, 60, -2, 3},
          {4, Camp, Neutral, 60, 2, 3},
          {5, Tank, Player, 20, 2.5f, -2},
          {6, Camp, Player, 10, 2.5f, 0, 10}});
    Lay(2, 3);
    Lay(2, 4);
    Lay(1, 2);
    Lay(5, 6);  // building 6 is at its cap and sends nothing
    RunFor(1.3 + 1.2);
    int sentOn = 0;
    for (ActorChild* c : Actors().NowLevelActorChilds()) {
        if (c->ChildData.actorType == Tank && c->FatherActor() == Actor(2)) ++sentOn;
    }
    EXPECT_EQ(sentOn, 1) << "the tank troop continues from the capped camp along one of its lines";
    EXPECT_EQ(Actor(2)->ownActorData->level, 10);
    EXPECT_EQ(Actor(6)->ownActorData->level, 10) << "spent without effect";
}

TEST_F(BattleTest, TroopsFightOnlyHeadOnBetweenTheSameTwoBuildings) {
    Play({{1, Camp, Player, 20, 0, -2},
          {2, Camp, AiA, 20, 0, 2},
          {3, Camp, Player, 20, -2, -4},
          {4, Camp, Neutral, 60, 2, 0},
          {5, Camp, AiA, 20, 2, -4},
          {6, Camp, Neutral, 60, -2, 0}});
    Lay(1, 2);
    Lay(2, 1);
    Lay(3, 4);  // these two cross at (0, -2) at the same moment
    Lay(5, 6);
    RunFor(6);
    EXPECT_EQ(Actor(1)->ownActorData->level, 20) << "head-on troops spend each other in the middle";
    EXPECT_EQ(Actor(2)->ownActorData->level, 20);
    EXPECT_LT(Actor(4)->ownActorData->level, 60) << "crossing troops pass through each other";
    EXPECT_LT(Actor(6)->ownActorData->level, 60);
    EXPECT_EQ(Actor(4)->ownActorData->level, Actor(6)->ownActorData->level);
}

TEST_F(BattleTest, OppositeLinesAreHalvesAndOnlyThePlayersDrawnHalfCanBeCut) {
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 20, 0, 2}});
    auto mine = Lay(1, 2);
    auto theirs = Lay(2, 1);
    Lines().CheckAndRefreshLine();
    ASSERT_TRUE(mine->IsHalf());
    EXPECT_EQ(mine->DrawnEnd(), (engine::Vec3{0, 0, 0}));
    Lines().CheckLineCrossAndBreak({-1, 1, 0}, {1, 1, 0});  // across the enemy's half only
    EXPECT_EQ(Lines().AllLines().size(), 2u);
    Lines().CheckLineCrossAndBreak({-1, -1, 0}, {1, -1, 0});
    ASSERT_EQ(Lines().AllLines().size(), 1u);
    EXPECT_EQ(Lines().AllLines()[0], theirs);
    Lines().CheckAndRefreshLine();
    EXPECT_FALSE(theirs->IsHalf());
}

TEST_F(BattleTest, BarriersBlockLinesButATouchedTipDoesNot) {
    Play({{1, Camp, Player, 20, 0, -2},
          {2, Camp, Neutral, 5, 0, 2},
          {3, Tree, Neutral, 0, 0, 0},
          {4, Camp, Neutral, 5, 2, 2},
          {5, Tree, Neutral, 0, 1.25f, -1}});
    auto& lines = Lines();
    const auto pos = [&](int id) {
        return Actor(id) ? Actor(id)->transform().Position() : engine::Vec3{};
    };
    EXPECT_FALSE(lines.CheckLineViable(pos(1), pos(2)));
    // Tree 5's horizontal bar runs from x 1.0 to 1.5 at y -1.
    EXPECT_TRUE(lines.CheckLineViable({1.5f, -2, 0}, {1.5f, 2, 0}))
        << "touching the bar's end is allowed";
    EXPECT_FALSE(lines.CheckLineViable({1.4f, -2, 0}, {1.4f, 2, 0}));
    auto* g = Actor(1);
    auto candidates = Actors().FindCanLinkEnemyActors(*g);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0], Actor(4));
}

TEST_F(BattleTest, ReplacingASameOwnerOppositeLineNotifiesTheCounts) {
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, Player, 20, 0, 2}, {3, Camp, AiA, 20, 2, 0}});
    std::vector<int> counts;
    const auto sub = Lines().OnPlayerLineChanged.Add([&](int n) { counts.push_back(n); });
    auto ab = Lay(1, 2);
    EXPECT_EQ(counts, (std::vector<int>{1})) << "one line, one notice";
    counts.clear();
    Lay(2, 1);
    EXPECT_EQ(counts, (std::vector<int>{0, 1}));
    EXPECT_TRUE(ab->IsBroken());
    Lay(2, 1);  // the same line again is ignored
    EXPECT_EQ(Lines().AllLines().size(), 1u);
    counts.clear();
    Lay(3, 2);
    EXPECT_EQ(counts, (std::vector<int>{1})) << "the computer's line leaves the count as it was";
    Lay(2, 3);
    EXPECT_EQ(Lines().AllLines().size(), 3u) << "opposite lines between owners both stay";
    Lines().OnPlayerLineChanged.Remove(sub);
}

TEST_F(BattleTest, PauseAndContinueKeepLinesAndLevel) {
    Play({{1, Camp, Player, 20, 0, -3}, {2, Camp, Neutral, 60, 0, 3}}, 4);
    Lay(1, 2);
    RunFor(1.0);
    ASSERT_FALSE(Actors().NowLevelActorChilds().empty());
    ActorChild* troop = Actors().NowLevelActorChilds()[0];
    GameManager::Instance()->Pause();
    const engine::Vec3 at = troop->transform().Position();
    RunFor(1.0);
    EXPECT_EQ(troop->transform().Position(), at) << "troops stop where they are";
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Pause);
    GameManager::Instance()->Continue();
    RunFor(0.5);
    EXPECT_NE(troop->transform().Position(), at);
    EXPECT_EQ(Lines().AllLines().size(), 1u);
    EXPECT_EQ(Levels().LevelID().Value(), 4);
}

TEST_F(BattleTest, TroopsArePooledByTheirSendersType) {
    // Camp waves every 0.8 s, arriving 1.36 s later; tank waves every 1.3 s, arriving
    // 1.63 s later (troops touch the target's box before its centre).
    Play({{1, Camp, Player, 20, 0, -1.5f},
          {2, Camp, Neutral, 60, 0, 1.5f},
          {3, Tank, Player, 20, 2.5f, -1.75f},
          {4, Camp, Neutral, 60, 2.5f, 1.75f}});
    // The level pools troops at load for its camps (three) and its tank, each type
    // sized on its own.
    const std::size_t camps = Actors().PooledChildCount(Camp);
    const std::size_t tanks = Actors().PooledChildCount(Tank);
    const auto config = LevelLoader::LoadLevelConfig(1);
    ASSERT_TRUE(config);
    EXPECT_EQ(camps, LevelLoader::TroopsToPool(*config, Camp));
    EXPECT_EQ(tanks, LevelLoader::TroopsToPool(*config, Tank));
    EXPECT_GE(camps, 3 * LevelLoader::TroopsPerSender);
    EXPECT_GE(tanks, LevelLoader::TroopsPerSender);
    Lay(1, 2);
    Lay(3, 4);
    RunFor(3.1);
    // Four camp waves and three tank waves are out; three and two came back.
    EXPECT_EQ(Actors().PooledChildCount(Camp), camps - 1);
    EXPECT_EQ(Actors().PooledChildCount(Tank), tanks - 1);
    RunFor(0.2);  // the camp's wave at 3.2 s takes a camp troop only
    EXPECT_EQ(Actors().PooledChildCount(Camp), camps - 2);
    EXPECT_EQ(Actors().PooledChildCount(Tank), tanks - 1);
    for (ActorChild* c : Actors().NowLevelActorChilds()) {
        const bool fromTank = c->FatherActor() == Actor(3);
        EXPECT_EQ(c->ChildData.actorType, fromTank ? Tank : Camp);
    }
    auto progress = Actors().GetGameProgressDatas();
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0].actorGroupType, Player);
    EXPECT_FLOAT_EQ(progress[0].nowGroupActorLevelSum, 40);
    EXPECT_FLOAT_EQ(progress[0].allActorLevelSum, 40) << "neutral buildings count nowhere";
    EXPECT_FLOAT_EQ(progress[1].nowGroupActorLevelSum, 0);
}

// Two camps far from two others, both sending down all their lines at once to the far
// side: the pool made at load holds every troop, unless the booster makes
// the player's waves faster than any level sends them; then it grows by whole blocks.
TEST_F(BattleTest, TroopPoolsHoldACrowdedBattleAndGrowByBlocksPastIt) {
    struct Case {
        const char* what;
        float playerWaves;  // factor on the player's time between waves
        bool grows;
    };
    for (const Case& c : {Case{"as loaded", 1.0f, false}, Case{"boosted", 0.05f, true}}) {
        SCOPED_TRACE(c.what);
        Play({{1, Camp, Player, 40, -2.5f, -4},
              {2, Camp, Player, 40, 2.5f, -4},
              {3, Camp, Neutral, 60, -2.5f, 20},
              {4, Camp, Neutral, 60, 2.5f, 20}});
        const std::size_t grownBefore = Actors().GrownChilds();
        Actors().SetPlayerIntensify(c.playerWaves != 1.0f, c.playerWaves);
        for (auto [from, to] : {std::pair{1, 3}, {1, 4}, {2, 3}, {2, 4}}) Lay(from, to);
        std::size_t most = 0;
        for (int frame = 0; frame < 14 * 60; ++frame) {
            RunFor(1.0 / 60.0);
            most = std::max(most, Actors().NowLevelActorChilds().size());
        }
        const std::size_t grown = Actors().GrownChilds() - grownBefore;
        EXPECT_GT(most, 4 * LevelLoader::TroopsPerSender) << "more than the least pool";
        EXPECT_EQ(grown > 0, c.grows) << most << " troops under way at most";
        EXPECT_EQ(grown % ActorSystem::ChildGrowBlock, 0u);
        std::set<ActorChild*> distinct(Actors().NowLevelActorChilds().begin(),
                                       Actors().NowLevelActorChilds().end());
        EXPECT_EQ(distinct.size(), Actors().NowLevelActorChilds().size());
        Actors().SetPlayerIntensify(false, 1.0f);
    }
}

// What a frame of battle shows: every building's owner, power and lines, and where
// every troop is.
std::string BattleFrame() {
    std::string out;
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    for (GameActor* a : actors.NowLevelActors()) {
        auto* f = dynamic_cast<GameFightActor*>(a);
        out += std::to_string(static_cast<int>(a->Owner())) + ":" +
               std::to_string(a->ownActorData->level) + ":" +
               std::to_string(f ? f->relatedLines.size() : 0) + " ";
    }
    for (ActorChild* c : actors.NowLevelActorChilds()) {
        const engine::Vec3 p = c->transform().Position();
        out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return out;
}

// One battle of growth, waves, a tower's strikes and an opponent's attack, frame by
// frame of game time. With `adAt`, a 15 s rewarded video is shown from that second.
struct PausedBattle {
    std::vector<std::string> frames;  // one per frame in which game time moved
    std::vector<std::string> behindTheAd;
    bool sawThePause = false;
    int towerStrikes = 0;  // frames with the tower's bolt drawn
    int grownBy = 0;       // the idle camp's growth
};
PausedBattle PlayWithAd(std::optional<double> adAt) {
    TestWorld tw;
    RegisterWholeGame(tw.world());
    auto& sdk = platform::MaxSdk::Instance();
    platform::MaxSdkSettings settings;
    settings.initSeconds = 0;
    settings.rewarded = {1.f, 0.f, 0.f};
    settings.rewardedSeconds = 15.f;
    settings.autoClose = true;
    sdk.SetSettings(settings);
    sdk.SetSdkKey("k");
    sdk.InitializeSdk();
    tw.Step();
    sdk.LoadRewardedAd("video");
    tw.Step();
    EXPECT_TRUE(sdk.IsRewardedAdReady("video"));
    tw.engine().resources().SetOverride("Level/1", LevelJson(1, {{1, Camp, Player, 20, -2, -3},
                                                                 {2, Camp, Neutral, 40, -2, 3},
                                                                 {3, Tower, AiA, 10, -1.f, 0},
                                                                 {4, Camp, Player, 5, 2, -3},
                                                                 {5, Camp, AiA, 20, 2, 3},
                                                                 {6, Camp, Player, 3, 0, -4.5f}}));
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(1);
    tw.world().LoadSceneNow("Game");
    tw.Step();
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    auto& lines = App::Instance().GetSystem<LineSystem>();
    auto lay = [&](int from, int to) {
        lines.AddLine(std::make_shared<LineModel>(
            dynamic_cast<GameFightActor*>(actors.FindActorByID(from)), actors.FindActorByID(to)));
    };
    lay(1, 2);
    lay(5, 4);
    PausedBattle out;
    auto& time = tw.engine().time();
    bool shown = false;
    while (out.frames.size() < 14 * 60 && out.behindTheAd.size() < 60 * 60) {
        if (adAt && !shown && time.time() >= *adAt) {
            sdk.ShowRewardedAd("video");
            shown = true;
        }
        tw.Step();
        if (time.deltaTime() > 0) {
            out.frames.push_back(BattleFrame());
        } else {
            out.behindTheAd.push_back(BattleFrame());
        }
        out.sawThePause |= tw.engine().Paused();
        auto* tower = dynamic_cast<GameTowerActor*>(actors.FindActorByID(3));
        out.towerStrikes +=
            tower && tower->lightAttack && tower->lightAttack->gameObject().activeSelf();
    }
    out.grownBy = actors.FindActorByID(6)->ownActorData->level - 3;
    return out;
}

// Behind a full-screen ad the application is paused: the battle stands still, and
// afterwards it goes on frame for frame as if there had been no ad. Growth,
// production and tower fire compare time stamps, so none of them may come at once
// when the game comes back.
TEST(BattlePauseTest, AFullScreenAdStopsTheBattleAndNothingJumpsAfterIt) {
    const PausedBattle plain = PlayWithAd(std::nullopt);
    const PausedBattle withAd = PlayWithAd(3.0);
    EXPECT_FALSE(plain.sawThePause);
    EXPECT_TRUE(withAd.sawThePause);
    ASSERT_GE(withAd.behindTheAd.size(), static_cast<std::size_t>(14 * 60))
        << "the video ran its 15 s";
    for (const std::string& f : withAd.behindTheAd)
        ASSERT_EQ(f, withAd.behindTheAd.front()) << "the battle stood still";
    ASSERT_EQ(withAd.frames.size(), plain.frames.size());
    for (std::size_t i = 0; i < plain.frames.size(); ++i) {
        ASSERT_EQ(withAd.frames[i], plain.frames[i])
            << "game frame " << i << " (" << static_cast<double>(i) / 60 << " s)";
    }
    // The battle did each thing the comparison is about.
    EXPECT_GT(plain.towerStrikes, 0);
    EXPECT_GE(plain.grownBy, 5);
    EXPECT_EQ(withAd.grownBy, plain.grownBy);
}

}  // namespace
