// How the program joins the layers: the root's systems, the level, the showing count
// and the new-player days that the ads and the analytics read from above, the banner
// as a battle starts, and a whole battle leaving exactly its events in each analytics
// service's file.
#include "scenes/GameWiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BattleFixture.h"
#include "BuildInfo.h"
#include "app/LocalUserSystem.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/FlyChestAnimDialog.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideSystem.h"
#include "features/PropEntry.h"
#include "features/PropSystem.h"
#include "features/RemoteControlSystem.h"
#include "framework/Dialog.h"
#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "platform/MaxSdk.h"
#include "screens/FlyChestDialog.h"
#include "screens/GameUIManager.h"
#include "screens/RatingSystem.h"
#include "services/ADMudule.h"
#include "services/AdCalls.h"
#include "services/AnalyticsFixture.h"
#include "services/FirebaseManager.h"
#include "services/SDKManager.h"
#include "services/StaticModule.h"

namespace {

namespace fs = std::filesystem;
using platform::AppsFlyer;
using platform::FB;
using platform::FirebaseAnalytics;

// Runs the assembled game and checks what one layer does to another at the far end: advert counts,
// feature switches and the lines in each analytics service's file. The plain tests set up the
// service they need themselves. The analytics tests start the services first, play scripted levels
// through the battle helpers, then read the files back as text. App and the services are shared
// instances, so the order of setup, events and clock changes matters throughout.
constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Player = ActorGroupType::Player;
constexpr auto Neutral = ActorGroupType::None;
constexpr auto AiA = ActorGroupType::AI_A;

using GameWiringTest = BattleTest;

TEST_F(GameWiringTest, TheAdsReadTheStoredLevelAndCountShowingsInGameStatic) {
    Play({{1, Camp, Player, 10, 0, -2}, {2, Camp, AiA, 10, 0, 2}});
    platform::MaxSdkSettings s;  // every load fills at once; a shown ad closes itself
    s.initSeconds = 0.1f;
    for (auto* unit : {&s.interstitial, &s.rewarded, &s.banner, &s.mrec}) *unit = {1.f, 0.1f, 0.1f};
    s.interstitialSeconds = s.rewardedSeconds = 1.f;
    s.autoClose = true;
    // The settings go in before InitSDK, so that start-up and the first loads already follow them.
    platform::MaxSdk::Instance().SetSettings(s);
    SDKManager::InitSDK();
    RunFor(1);
    ASSERT_TRUE(ADMudule::IsInterstitialReady());

    auto& stats = App::Instance().GameStatic();
    // Showings are counted from this value, so the checks do not depend on the counter starting at
    // zero.
    const int before = stats.SumWatchAD.Value();
    struct Case {
        int level;
        bool shown;
    };
    // Levels 3 and 4 lie on either side of the point where automatic adverts begin.
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        Levels().LevelID().SetValue(c.level);
        EXPECT_EQ(ADMudule::CanShowAutoAD(), c.shown) << c.level;
        bool done = false;
        // The callback must come even when no advert is shown, or a caller waiting to go on to the
        // next level would hang.
        ADMudule::ShowInterstitialAds(InsertPos::NextLevel, [&](bool) { done = true; });
        // After 0.1 s an advert is up but its 1 s has not run out; the 2 s that follow are enough
        // for it to close itself.
        RunFor(0.1);
        EXPECT_EQ(platform::MaxSdk::Instance().IsShowingFullscreenAd(), c.shown) << c.level;
        RunFor(2);
        EXPECT_TRUE(done) << c.level;
        EXPECT_EQ(stats.SumWatchAD.Value(), before + (c.shown ? 1 : 0)) << c.level;
    }

    // The banner comes up as a battle from level 4 starts.
    EXPECT_FALSE(ADMudule::IsBannerShowing());
    // The loop left the stored level at 4, so this is the level that GameReady loads.
    tw.engine().resources().SetOverride(
        "Level/4", LevelJson(4, {{1, Camp, Player, 10, 0, -2}, {2, Camp, AiA, 10, 0, 2}}));
    GameManager::Instance()->GameReady();
    EXPECT_FALSE(ADMudule::IsBannerShowing()) << "not on the ready screen";
    GameManager::Instance()->StartGame();
    EXPECT_TRUE(ADMudule::IsBannerShowing());
}

TEST_F(GameWiringTest, TheRootRegistersTheGamesSystems) {
    const SystemGroup& systems = App::Instance().SystemGroup();
    EXPECT_TRUE(systems.HasSystem<LineSystem>());
    EXPECT_TRUE(systems.HasSystem<ActorSystem>());
    EXPECT_TRUE(systems.HasSystem<LevelSystem>());
    EXPECT_TRUE(systems.HasSystem<GameGuideSystem>());
    EXPECT_TRUE(systems.HasSystem<FlyChestSystem>());
    EXPECT_TRUE(systems.HasSystem<PropSystem>());
    EXPECT_TRUE(systems.HasSystem<RatingSystem>());
    EXPECT_TRUE(systems.HasSystem<RemoteControlSystem>());
    EXPECT_TRUE(systems.HasSystem<LocalUserSystem>());
    // The total catches a system that was added or removed without this list being changed.
    EXPECT_EQ(systems.Count(), 9u);
}

TEST_F(GameWiringTest, AnActivationCopiesTheTwoSyncedKeysIntoTheFeatureSwitches) {
    auto& remote = App::Instance().GetSystem<RemoteControlSystem>();
    FirebaseManager::FirebaseInitialized = true;
    FirebaseRemoteConfigManager::defaulutInfo = SDKManager::firebaseRemoteConfigDefaults();
    // The hook is called by hand after each Activate below, so it must be set.
    ASSERT_TRUE(FirebaseRemoteConfigManager::OnActivated);
    ASSERT_TRUE(FirebaseRemoteConfigManager::Activate(
        R"({"free_coin_duration": 600.9, "is_open_ios_check": false})", "test"));
    FirebaseRemoteConfigManager::OnActivated();
    EXPECT_EQ(remote.FreeCoinDuration(), 600) << "the number cut to whole seconds";
    EXPECT_FALSE(remote.IsOpenIOSCheck());
    // Out of the switch's range: the switch keeps its value, with one line.
    ASSERT_TRUE(FirebaseRemoteConfigManager::Activate(R"({"free_coin_duration": -5})", "test"));
    FirebaseRemoteConfigManager::OnActivated();
    EXPECT_EQ(remote.FreeCoinDuration(), 600);
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "free_coin_duration"));
}

TEST_F(GameWiringTest, TheNewPlayerEventsReadTheAppModelsCalendarDays) {
    AnalyticsFolder files;
    // This has to come before the clock moves, or the first start would fall on the later day.
    App::Instance();  // records the first start
    StaticModule::NewPlayerBackHome(3);
    // 86400000 ms is 24 hours, which reaches the next calendar day from any time of day.
    tw.clock().SetUtcMilliseconds(tw.clock().UtcMilliseconds() + 86400000LL);
    // A day later the same call must add nothing, so the file holds only level 3, padded to five
    // digits.
    StaticModule::NewPlayerBackHome(4);
    EXPECT_EQ(files.AppsFlyer(), (EventLines{R"(NewPlayerBackHome {"level":"00003"})"}));
}

// Adds running analytics services and two scripted levels to the battle fixture: level 1 is made
// to be won and level 2 to be lost, which gives both stage results in one run.
class AnalyticsBattleTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The services start before the tests enter the game, so that the very first event reaches
        // the files.
        StartSdks(tw);
        auto& res = tw.engine().resources();
        // Ten against a neutral camp of 1: one line from the player is enough to take it.
        res.SetOverride("Level/1",
                        LevelJson(1, {{1, Camp, Player, 10, 0, -2}, {2, Camp, Neutral, 1, 0, 1}}));
        // The player's only camp holds 0 against 20, so the first line laid from the other side
        // decides the battle.
        res.SetOverride("Level/2",
                        LevelJson(2, {{1, Camp, Player, 0, 0, -1, 0}, {2, Camp, AiA, 20, 0, 1}}));
    }
    // The first start: the game scene is entered and level 1 begins at once.
    void EnterGame() {
        App::Instance().EnterGame();
        tw.Step();  // the scene loads at the end of this frame
        tw.Step();
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on.
        ASSERT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
    }
    void WinLevelOne() {
        Lay(1, 2);
        // Runs 3.35 s, by the end of which the neutral camp must belong to the player.
        RunFor(0.8 + 1.75 + 0.8);
        ASSERT_EQ(Actor(2)->Owner(), Player);
        // The stored level moves on only some time after the capture, so another 1.05 s pass
        // before it is read.
        RunFor(1.05);
        ASSERT_EQ(Levels().LevelID().Value(), 2);
    }

    AnalyticsFolder files;
};

TEST_F(AnalyticsBattleTest, AScriptedRunLeavesExactlyTheTablesEventsInEachServicesFile) {
    EnterGame();
    // Read before any further frame runs, so it can be compared exactly with the time of the first
    // stage's begin event.
    const long long begunAt = tw.engine().time().UtcMilliseconds();
    WinLevelOne();                         // the first-day open is counted 2 s into it
    GameManager::Instance()->GameReady();  // the win dialog's next level: the ready screen
    GameManager::Instance()->StartGame();
    // The test lays the enemy's line itself, so the loss does not hang on when the opponent
    // chooses to act.
    Lay(2, 1);
    RunFor(0.8 + 1.2);
    ASSERT_EQ(GameManager::Instance()->NowGameState(), GameState::Result);
    // A loss leaves the stored level where it was, unlike the win before it.
    EXPECT_EQ(Levels().LevelID().Value(), 2);
    App::Instance().GameStatic().WatchADPlus();  // the first advert closed

    const std::string version = std::string(R"({"version":")") + LINEHOLDS_VERSION + "\"}";
    // The whole list is compared, so an extra, missing or reordered event fails as well as a wrong
    // one.
    EXPECT_EQ(
        files.Firebase(),
        (EventLines{"GameFlow_EnterGame {}", R"(Stage_Begin {"stageId":"00001"})",
                    R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                    R"(Stage_Completed {"stageId":"00001"})", R"(Stage_Begin {"stageId":"00002"})",
                    R"(Stage_Failed {"stageId":"00002","cause":"Fail"})", "WatchAd1 {}"}));
    // The names match the list above, but the failed stage has its cause before its stageId. Lines
    // are compared as text, so the order of keys counts.
    EXPECT_EQ(
        files.Facebook(),
        (EventLines{"GameFlow_EnterGame {}", R"(Stage_Begin {"stageId":"00001"})",
                    R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                    R"(Stage_Completed {"stageId":"00001"})", R"(Stage_Begin {"stageId":"00002"})",
                    R"(Stage_Failed {"cause":"Fail","stageId":"00002"})", "WatchAd1 {}"}));
    // This service has its own names for the stage events, such as BeginStage for Stage_Begin; the
    // other events are named alike.
    EXPECT_EQ(
        files.AppsFlyer(),
        (EventLines{"GameFlow_EnterGame {}", R"(BeginStage {"stageId":"00001"})",
                    R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                    R"(CompletedStage {"stageId":"00001"})", R"(BeginStage {"stageId":"00002"})",
                    R"(FailedStage {"cause":"Fail","stageId":"00002"})", "WatchAd1 {}"}));

    // Times are the engine clock's, in milliseconds since 1970 UTC.
    for (const fs::path& file :
         {FirebaseAnalytics::FilePath(), FB::FilePath(), AppsFlyer::FilePath()}) {
        auto lines = ReadEventFile(file);
        // Stops before the fixed positions below are read from a list that is too short.
        ASSERT_EQ(lines.size(), 8u) << file;
        EXPECT_EQ(lines[1]["time"].get<long long>(), begunAt) << file;
        // The open count waits 2 s from the start and resumes on the first frame after.
        EXPECT_NEAR(lines[2]["time"].get<long long>() - lines[0]["time"].get<long long>(), 2000, 17)
            << file;
        // Equal times are allowed, since several events can be sent in the same frame.
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_LE(lines[i - 1]["time"], lines[i]["time"]) << file;
    }
}

TEST_F(AnalyticsBattleTest, TheFlyingChestCountsItsShowingsAndHowItWasOpened) {
    // Each video pays out at once, so pressing the open button needs no real advert.
    AdCalls::Install([](const char*, std::function<void(bool)> done) { done(true); },
                     [](const char*) {});
    Play({{1, Camp, Player, 10, 0, -2}, {2, Camp, Neutral, 30, 0, 1}}, 6);
    using Veyloft::Dialog::DialogManager;
    auto* overlay = DialogManager::Instance()->GetDialog<FlyChestAnimDialog>();
    // Both rounds press the same buttons; the game itself must make the first opening free and the
    // second one paid by video. The flag only labels failures, and the event list at the end
    // proves the order.
    for (bool free : {true, false}) {
        // Waits up to 1500 steps of 0.05 s, or 75 s of game time, and stops as soon as a chest
        // flies.
        for (int i = 0; i < 1500 && !overlay->Flying(); ++i) RunFor(0.05);
        ASSERT_TRUE(overlay->Flying());
        overlay->btnFlyChest->Press();
        DialogManager::Instance()->GetDialog<FlyChestDialog>()->btnOpenChest->Press();
        RunFor(2.1);
        EXPECT_FALSE(DialogManager::Instance()->GetDialog<FlyChestDialog>()->IsOpen()) << free;
    }
    EventLines chest;
    for (const std::string& e : files.Firebase()) {
        // Keeps events that begin with this prefix, so those of the battle do not disturb the
        // comparison.
        if (e.rfind("LuckyChest", 0) == 0) chest.push_back(e);
    }
    EXPECT_EQ(chest, (EventLines{"LuckyChestShow {}", "LuckyChestGetFreeReward {}",
                                 "LuckyChestShow {}", "LuckyChestGetRewardByAD {}"}));
}

// A prop used in battle is counted by its goods name, then with the stage it was used
// on, however it was paid for; a video that does not pay out counts nothing.
TEST_F(AnalyticsBattleTest, APropUsedInBattleSendsUsePropThenUsePropStage) {
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 30, 0, 2}}, 12);
    bool videoPays = false;
    // Captures videoPays by reference, so each case can change the outcome without installing the
    // calls again.
    AdCalls::Install([&](const char*, std::function<void(bool)> done) { done(videoPays); },
                     nullptr);
    // Looks among the prop panel's children for the entry with this id. Children without a
    // PropEntry are passed over, and null means that none matched.
    auto entry = [](int id) -> PropEntry* {
        for (auto* e : dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)
                           ->gameUI->propPanel->Children()) {
            if (auto* p = e->GetComponent<PropEntry>(); p && p->propID == id) return p;
        }
        return nullptr;
    };
    auto useProps = [](const EventLines& all) {
        EventLines out;
        for (const auto& e : all) {
            // The prefix matches both UseProp and UsePropStage, and their order is kept.
            if (e.rfind("UseProp", 0) == 0) out.push_back(e);
        }
        return out;
    };
    struct Case {
        const char* how;
        int prop;
        int stock;
        int coins;
        bool pays;
        EventLines sent;  // the prop events this press adds
    };
    const Case cases[] = {
        {"from the stock",
         101,
         2,
         0,
         false,
         {R"(UseProp {"id":"Bomb"})", R"(UsePropStage {"level":"00012"})"}},
        {"with coins",
         102,
         0,
         500,
         false,
         {R"(UseProp {"id":"Intensify"})", R"(UsePropStage {"level":"00012"})"}},
        {"a video that does not pay", 103, 0, 0, false, {}},
        {"for a video",
         103,
         0,
         0,
         true,
         {R"(UseProp {"id":"Frozen"})", R"(UsePropStage {"level":"00012"})"}},
    };
    auto& props = App::Instance().GetSystem<PropSystem>();
    EventLines want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PropEntry* e = entry(c.prop);
        ASSERT_NE(e, nullptr);
        // Clears what is left of this prop before the case's own stock is added. These two calls
        // must send no event themselves, as only the press may add to the expected list.
        props.UseProp(c.prop, 100);
        props.AddProp(c.prop, c.stock);
        App::Instance().CurrencyModel().Coin.SetValue(c.coins);
        // Set before the press, because the video callback reads it while the press is handled.
        videoPays = c.pays;
        e->propBtn->Press();
        // The files keep every event since the start, so the expected list grows from case to
        // case. The video that does not pay adds nothing, so the list must then be the same as
        // before.
        want.insert(want.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(useProps(files.Firebase()), want);
        EXPECT_EQ(useProps(files.Facebook()), want);
        EXPECT_EQ(useProps(files.AppsFlyer()), want);
    }
}

TEST_F(AnalyticsBattleTest, AnUnwritableFolderWarnsOnceAndTheGameGoesOn) {
    // A folder cannot be created beneath an ordinary file, whatever rights the user has, so every
    // write there fails.
    const fs::path blocker = fs::path(files.dir.Path()) / "blocker";
    std::ofstream(blocker) << "a file where the folder should be";
    // Changed after the services have started but before the first event, so the failure is met
    // while the game is running.
    platform::EventLogFile::SetFolder(blocker / "lineholds");
    EXPECT_NO_THROW({
        EnterGame();
        WinLevelOne();
    });
    // Counts the matching lines, because a check that the warning exists would also pass if it
    // were repeated for every event.
    std::size_t warnings = 0;
    for (auto& l : tw.log().Lines())
        warnings += l.type == engine::LogType::Warning &&
                    l.text.find("Cannot write events to") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "one warning for every event of three services";
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, (blocker / "lineholds").string()));
}

}  // namespace
