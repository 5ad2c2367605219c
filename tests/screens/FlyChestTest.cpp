// The flying chest on the fake clock: when it flies, what tapping and opening it does,
// which rewards it pays, and that it stays out of the battle's way.
#include "features/FlyChestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BattleFixture.h"
#include "battle/LevelLoader.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "features/FlyChestAnimDialog.h"
#include "features/PropSystem.h"
#include "screens/FlyChestDialog.h"
#include "screens/GameUIManager.h"
#include "services/AdCalls.h"

namespace {

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Player = ActorGroupType::Player;
constexpr auto Neutral = ActorGroupType::None;
constexpr auto AiA = ActorGroupType::AI_A;
using Veyloft::Dialog::DialogManager;

class FlyChestTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The override goes in before the scene below starts the app, so the chest system works
        // with these sets. Each pairs a coin amount (goods 1) with one prop: 100 and 101, 150 and
        // 102, 200 and 103.
        tw.engine().resources().SetOverride("FlyChestConfig", R"({"_configs": [
            {"IntID": 1, "Rewards": [{"GoodsID": 1, "Count": 100}, {"GoodsID": 101, "Count": 1}]},
            {"IntID": 2, "Rewards": [{"GoodsID": 1, "Count": 150}, {"GoodsID": 102, "Count": 1}]},
            {"IntID": 3, "Rewards": [{"GoodsID": 1, "Count": 200}, {"GoodsID": 103, "Count": 1}]}]})");
        tw.world().LoadSceneNow(
            "Loading");  // the persistent object with the dialog manager; the app starts here
        tw.Step();
        // The video answers inside the call itself, so a test can check the payout right after the
        // press. videoPays is read at that moment and may be changed between presses.
        AdCalls::Install(
            [this](const char* placement, std::function<void(bool)> done) {
                rewarded.push_back(placement);
                done(videoPays);
            },
            [](const char*) {});
    }
    FlyChestSystem& Chests() { return App::Instance().GetSystem<FlyChestSystem>(); }
    FlyChestAnimDialog* Overlay() {
        return DialogManager::Instance()->GetDialog<FlyChestAnimDialog>();
    }
    FlyChestDialog* ChestDialog() { return DialogManager::Instance()->GetDialog<FlyChestDialog>(); }
    int Coins() { return App::Instance().CurrencyModel().Coin.Value(); }
    int Stock(int prop) { return App::Instance().GetSystem<PropSystem>().FindProp(prop)->Value(); }
    GameState State() { return GameManager::Instance()->NowGameState(); }
    // Runs until the chest is in the air (or `limit` seconds have passed).
    bool RunUntilFlying(double limit) {
        // Steps of 0.05 seconds stop the clock close to the start of the flight, so tests can
        // measure the 15 seconds from here. Callers allow a little over a minute: the minute
        // between chests plus the second a chest waits before it flies.
        for (double t = 0; t < limit; t += 0.05) {
            // The overlay is asked only once a chest is showing, because the system reports the
            // chest before it takes off.
            if (Chests().FlyChestShowing() && Overlay()->Flying()) return true;
            RunFor(0.05);
        }
        return false;
    }
    // A null object counts as not shown. Being active in the hierarchy means that a hidden parent
    // hides it too.
    static bool Shown(engine::GameObject* go) { return go && go->activeInHierarchy(); }

    // The player and a neutral camp; no line is laid, so the battle lasts.
    const std::vector<ActorSpec> field = {{1, Camp, Player, 20, 0, -3},
                                          {2, Camp, Neutral, 10, 0, 2}};
    std::vector<std::string> rewarded;
    bool videoPays = true;
};

// Walks one clock through the level limit, the take-off delay, the flight time and the gap between
// chests. The steps depend on each other: each wait is measured from where the last one ended.
TEST_F(FlyChestTest, FromLevelSixAChestFliesAtMostOnceAMinuteWhileTheBattlePlays) {
    Play(field, 5);
    RunFor(70);
    EXPECT_FALSE(Chests().FlyChestShowing()) << "no chest on level 5";

    // A minute and more has passed since start-up: on level 6 it comes at once.
    Play(field, 6);
    RunFor(0.05);
    EXPECT_TRUE(Chests().FlyChestShowing());
    EXPECT_FALSE(Overlay()->Flying()) << "it waits a second first";
    EXPECT_FALSE(Shown(&Overlay()->flyChestObj->gameObject()));
    // Together with the 0.05 above this makes 1.1 seconds, just past the one-second wait.
    RunFor(1.05);
    EXPECT_TRUE(Overlay()->Flying());
    EXPECT_TRUE(Shown(&Overlay()->flyChestObj->gameObject()));
    // The flight is at most a tenth of a second old here, so 14.9 more stays within its 15 seconds
    // and the 0.2 after that goes past them.
    RunFor(14.9);
    EXPECT_TRUE(Overlay()->Flying());
    RunFor(0.2);
    EXPECT_FALSE(Overlay()->Flying()) << "across in 15 seconds";
    EXPECT_FALSE(Chests().FlyChestShowing());
    EXPECT_FALSE(Overlay()->gameObject().activeSelf());

    // The next one a minute after this one ended, not after it started.
    RunFor(59.8);
    // The flight ended up to 0.2 seconds before this wait began, so 59.8 does not go beyond the
    // minute, while 0.3 more does. Counted from the start of the flight, the next chest would have
    // come some 15 seconds earlier.
    EXPECT_FALSE(Chests().FlyChestShowing());
    RunFor(0.3);
    EXPECT_TRUE(Chests().FlyChestShowing());
    ASSERT_TRUE(RunUntilFlying(2));

    // Not while paused, nor on the ready screen.
    RunFor(16);
    // The 16 seconds before this let the flight finish, so no chest is in the air when the pause
    // begins.
    GameManager::Instance()->Pause();
    RunFor(70);
    EXPECT_FALSE(Chests().FlyChestShowing());
    GameManager::Instance()->Continue();
    // One short step is enough: the minute runs on during the pause, and only the chest's
    // appearance is held back until play resumes.
    RunFor(0.05);
    EXPECT_TRUE(Chests().FlyChestShowing());
    ASSERT_TRUE(RunUntilFlying(2));
    RunFor(16);
    GameManager::Instance()->GameReady();
    ASSERT_EQ(State(), GameState::Ready);
    RunFor(70);
    EXPECT_FALSE(Chests().FlyChestShowing());
    // The same holds for the ready screen: 70 seconds have gone by there, so the chest is due as
    // soon as the battle starts.
    GameManager::Instance()->StartGame();
    RunFor(0.05);
    EXPECT_TRUE(Chests().FlyChestShowing());
}

// Follows two chests from the tap to the payout. The first is free, the second asks for a video,
// and the opened count decides both the price and the reward set. The battle is paused while the
// dialog is open and resumes when it closes.
TEST_F(FlyChestTest, TheFirstChestOpensFreeAndLaterOnesForAVideoWhileTheBattleWaits) {
    Play(field, 6);
    ASSERT_TRUE(RunUntilFlying(62));
    FlyChestAnimDialog* overlay = Overlay();
    for (auto* badge : overlay->flyChestADObjs)
        EXPECT_FALSE(Shown(badge)) << "the first chest shows no video badge";
    overlay->btnFlyChest->Press();
    FlyChestDialog* dialog = ChestDialog();
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Pause);
    EXPECT_TRUE(Shown(dialog->chestClosePanel));
    EXPECT_FALSE(Shown(dialog->chestOpenPanel));
    for (auto* badge : dialog->flyChestADObjs) EXPECT_FALSE(Shown(badge));
    for (auto* badge : dialog->flyChestFreeObjs) EXPECT_TRUE(Shown(badge));
    const int coins = Coins(), bombs = Stock(101);
    const int power = Actor(1)->ownActorData->level;
    // The player's camp would gain power in a running battle, so an unchanged level after a second
    // shows that the actors have really stopped.
    RunFor(1);
    EXPECT_EQ(Actor(1)->ownActorData->level, power) << "a paused battle does not grow";

    dialog->btnOpenChest->Press();
    EXPECT_TRUE(rewarded.empty()) << "no video for the first chest";
    EXPECT_EQ(Coins(), coins + 100);
    EXPECT_EQ(Stock(101), bombs + 1);
    EXPECT_EQ(Chests().GetFlyChestRewardCount().Value(), 1);
    EXPECT_TRUE(Shown(dialog->chestOpenPanel));
    EXPECT_FALSE(Shown(dialog->chestClosePanel));
    ASSERT_EQ(dialog->goodsRewardEntrys.size(), 2u);
    EXPECT_EQ(dialog->goodsRewardEntrys[0]->_textCoinNum->text, "100");
    EXPECT_EQ(dialog->goodsRewardEntrys[1]->_iconImage->sprite, "icon_prop_bomb");
    // 1.9 and then 0.2 seconds put the two checks on either side of the two-second display, after
    // which the dialog closes without a press.
    RunFor(1.9);
    EXPECT_TRUE(dialog->IsOpen()) << "the rewards stay two seconds";
    RunFor(0.2);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Playing);
    EXPECT_FALSE(Chests().FlyChestShowing());

    // The second chest costs a video; a failed one leaves it closed and the dialog open.
    ASSERT_TRUE(RunUntilFlying(62));
    for (auto* badge : overlay->flyChestADObjs) EXPECT_TRUE(Shown(badge));
    overlay->btnFlyChest->Press();
    for (auto* badge : dialog->flyChestADObjs) EXPECT_TRUE(Shown(badge));
    for (auto* badge : dialog->flyChestFreeObjs) EXPECT_FALSE(Shown(badge));
    videoPays = false;
    dialog->btnOpenChest->Press();
    // Comparing the whole list shows two things at once: the free chest asked for no video, and
    // this press asked exactly once.
    EXPECT_EQ(rewarded, std::vector<std::string>{"FlyChest"});
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_FALSE(dialog->Opened());
    EXPECT_EQ(Coins(), coins + 100);
    videoPays = true;
    const int boosters = Stock(102);
    // After a failed video the same button can be pressed again. The total is now 100 from the
    // first set plus 150 from the second.
    dialog->btnOpenChest->Press();
    EXPECT_EQ(Coins(), coins + 100 + 150) << "the second set";
    EXPECT_EQ(Stock(102), boosters + 1);
    EXPECT_EQ(Chests().GetFlyChestRewardCount().Value(), 2);
}

// Closing without opening leaves coins and count as they were, but still starts the minute until
// the next chest.
TEST_F(FlyChestTest, ClosingPaysNothingAndTheSetsTakeTurns) {
    Play(field, 6);
    ASSERT_TRUE(RunUntilFlying(62));
    Overlay()->btnFlyChest->Press();
    const int coins = Coins();
    ChestDialog()->btnClose->Press();
    EXPECT_FALSE(ChestDialog()->IsOpen());
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Chests().GetFlyChestRewardCount().Value(), 0) << "the turn does not move on";
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_FALSE(Chests().FlyChestShowing());
    RunFor(59.5);
    EXPECT_FALSE(Chests().FlyChestShowing()) << "a minute from the close";

    const int firstCoins[] = {100, 150, 200, 100, 150};  // the fourth chest pays as the first
    for (int opened = 0; opened < 5; ++opened) {
        // Setting the count directly picks the set without flying a chest. With three sets the
        // choice wraps: a count of 3 gives the first set again with 100 coins, and 4 gives the
        // second with 150.
        Chests().GetFlyChestRewardCount().SetValue(opened);
        ASSERT_FALSE(Chests().GetRewardDatas().empty());
        EXPECT_EQ(Chests().GetRewardDatas()[0].Count, firstCoins[opened]) << opened;
    }
}

// The loop takes the loss first and the restart second. Nothing runs between either event and the
// checks, so the chest has to go within the call itself, not on a later frame.
TEST_F(FlyChestTest, AChestInTheAirGoesWhenTheBattleIsDecidedOrRestarted) {
    for (bool restart : {false, true}) {
        Play(field, 6);
        ASSERT_TRUE(RunUntilFlying(80)) << restart;
        if (restart) {
            GameManager::Instance()->GameReady();
        } else {
            Levels().FailLevel();
        }
        EXPECT_FALSE(Overlay()->gameObject().activeSelf()) << restart;
        EXPECT_FALSE(Chests().FlyChestShowing()) << restart;
    }
}

TEST_F(FlyChestTest, AFlightDrawsNothingFromTheBattlesRandomStream) {
    Play(field, 6);
    // This is a copy of the generator, not a reference: it keeps the position from before the
    // flight. If the flight drew even one number, the two would be out of step in the comparison
    // below.
    engine::Random before = tw.engine().random();
    ASSERT_TRUE(RunUntilFlying(62));
    RunFor(16);
    // Makes sure that a complete flight lies between the copy and the comparison.
    ASSERT_FALSE(Chests().FlyChestShowing());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tw.engine().random().NextU32(), before.NextU32());
}

// The chest takes presses only between the top row and the highest place where a shipped
// level has a building, or a swipe across a line between two of them (a third of a map unit
// beyond it), on the phone shapes the levels are made for.
TEST_F(FlyChestTest, TheChestsButtonStaysClearOfTheBattlefieldAndTheTopRow) {
    float highest = -100;
    for (int level = 1; level <= 100; ++level) {
        auto config = LevelLoader::LoadLevelConfig(level);
        ASSERT_TRUE(config) << level;
        for (const auto& a : config->levelActorDatas) highest = std::max(highest, a->actorPos.y);
    }
    // Slightly more than the third of a unit that a swipe may reach beyond a building.
    constexpr float SwipeReach = 0.35f;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{540, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The screen is set before the level is loaded, so the scene is laid out for this shape.
        tw.engine().screen() = {w, h, 160};
        Play(field, 6);
        // Shows the overlay directly, without waiting for the minute to pass. The one-second delay
        // before take-off still applies.
        Overlay()->Show(nullptr);
        const engine::Camera* camera = engine::Camera::Main();
        auto* restart = dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)
                            ->gameUI->btnRestart->gameObject()
                            .GetComponent<engine::RectTransform>();
        const engine::Rect top = restart->WorldRect();
        RunFor(1.05);
        ASSERT_TRUE(Overlay()->Flying());
        // Samples the flight once a second, from about 0.05 to 14.05 seconds after take-off, so
        // the whole path is covered and not just its start.
        for (int i = 0; i < 15; ++i) {
            const auto* rt = Overlay()->flyChestObj;
            const engine::Rect r = rt->WorldRect();
            const engine::Canvas* canvas = rt->GetCanvas();
            // Takes the middle of the button's lower edge from canvas to screen to world, because
            // building heights are in map units. The top row is compared in canvas units instead.
            const engine::Vec2 lowEdge = canvas->CanvasToScreen({r.x + r.width / 2, r.y});
            const float lowest = camera->ScreenToWorld(lowEdge, tw.engine().screen()).y;
            EXPECT_GT(lowest, highest + SwipeReach) << "at " << i << " s";
            EXPECT_LT(r.y + r.height, top.y) << "under the restart button, at " << i << " s";
            RunFor(1);
        }
        // Lets the flight run out before the next screen shape loads its own battle.
        RunFor(1);
    }
}

TEST_F(FlyChestTest, BadRewardsAreLeftOutAndAnEmptySetPaysNothing) {
    tw.engine().resources().SetOverride("FlyChestConfig", R"({"_configs": [
        {"IntID": 1, "Rewards": [{"GoodsID": 1, "Count": 100}, {"GoodsID": 4242, "Count": 1}]},
        {"IntID": 2, "Rewards": [{"GoodsID": 1, "Count": 0}]},
        {"IntID": 3, "Rewards": []}]})");
    // Drops the sets that are already loaded, so the next use of Instance reads the new override.
    FlyChestConfig::Unload();
    // Counted before the first use of Instance, since loading is what logs the errors.
    const std::size_t before = tw.log().Count(engine::LogType::Error);
    ASSERT_EQ(FlyChestConfig::Instance().All().size(), 3u);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error,
                          "FlyChestConfig.json: _configs[0] (set 1): Rewards[1]: GoodsID 4242 is "
                          "not in the goods catalogue"));
    EXPECT_TRUE(
        tw.Logged(engine::LogType::Error,
                  "FlyChestConfig.json: _configs[1] (set 2): Rewards[0]: Count 0 is out of range"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "_configs[1] (set 2): the set has no rewards"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "_configs[2] (set 3): the set has no rewards"));
    // Four errors in all: one for the unknown goods, one for the zero count, and one for each of
    // the two sets left without rewards. The second set causes two, as losing its single reward
    // empties it.
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), before + 4);
    EXPECT_EQ(FlyChestConfig::Instance().All()[0].Rewards.size(), 1u);

    // An empty set stays in the list, so the numbering is unchanged and a count of 1 still picks
    // the second set.
    Chests().GetFlyChestRewardCount().SetValue(1);  // the next chest draws the emptied set
    Play(field, 6);
    ASSERT_TRUE(RunUntilFlying(62));
    Overlay()->btnFlyChest->Press();
    videoPays = true;
    const int coins = Coins();
    ChestDialog()->btnOpenChest->Press();
    EXPECT_EQ(Coins(), coins);
    for (auto* entry : ChestDialog()->goodsRewardEntrys) EXPECT_FALSE(Shown(&entry->gameObject()));
    EXPECT_EQ(Chests().GetFlyChestRewardCount().Value(), 2) << "the turn moves on all the same";
    RunFor(2.1);
    EXPECT_EQ(State(), GameState::Play);
}

// Uses a bare TestWorld because the fixture's set-up would replace the shipped sets with its own.
TEST(FlyChestDataTest, TheShippedChestTakesTurnsOverThreeSetsOfKnownGoods) {
    TestWorld tw;
    const auto& sets = FlyChestConfig::Instance().All();
    ASSERT_EQ(sets.size(), 3u);
    for (const FlyChestData& set : sets) {
        EXPECT_GE(set.Rewards.size(), 2u) << "the dialog shows two rewards; set " << set.IntID;
    }
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u)
        << "every reward names catalogue goods and a count in range";
}

}  // namespace
