// The analytics hub on the stand-in SDKs: what each service's file holds after the
// game's own flow, the once-only flags, sinks that are not ready, and a folder that
// cannot be written.
#include "services/StaticModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "battle/BattleFixture.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/PropEntry.h"
#include "features/PropSystem.h"
#include "framework/Storage.h"
#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "services/EditorStatic.h"
#include "services/AdCalls.h"
#include "services/IStaticDelegate.h"
#include "screens/GameUIManager.h"

namespace {

namespace fs = std::filesystem;
using platform::AppsFlyer;
using platform::DependencyStatus;
using platform::FB;
using platform::FirebaseAnalytics;
using platform::FirebaseApp;
using Sent = std::vector<std::string>;

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Player = ActorGroupType::Player;
constexpr auto Neutral = ActorGroupType::None;
constexpr auto AiA = ActorGroupType::AI_A;

std::vector<nlohmann::ordered_json> ReadFile(const fs::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    return out;
}

// Each line as "name {params}". Firebase keeps its parameters in the order sent;
// the other two services take maps, so theirs are compared by key.
Sent Events(const fs::path& file, bool ordered) {
    Sent out;
    for (auto& j : ReadFile(file)) {
        if (j.is_discarded() || !j.contains("name") || !j.contains("params") || !j["time"].is_number_integer()) {
            out.push_back("unreadable line");
            continue;
        }
        const std::string params = ordered ? j["params"].dump() : nlohmann::json::parse(j["params"].dump()).dump();
        out.push_back(j["name"].get<std::string>() + " " + params);
    }
    return out;
}

// The stand-ins writing into a fresh folder; each case starts from a fresh process's state.
class AnalyticsFolder {
public:
    AnalyticsFolder() {
        ResetStandIns();
        platform::EventLogFile::SetFolder(dir.Path());
    }
    ~AnalyticsFolder() {
        ResetStandIns();
        platform::EventLogFile::SetFolder({});
    }
    static void ResetStandIns() {
        FirebaseApp::Reset();
        FirebaseAnalytics::Reset();
        FB::Reset();
        AppsFlyer::Reset();
    }
    Sent Firebase() const { return Events(FirebaseAnalytics::FilePath(), true); }
    Sent Facebook() const { return Events(FB::FilePath(), false); }
    Sent AppsFlyer() const { return Events(AppsFlyer::FilePath(), false); }

    TempDir dir;
};

// What the SDK start-up does before any event: the Firebase check and the Facebook start.
void StartSdks(TestWorld& tw) {
    FirebaseApp::CheckAndFixDependenciesAsync({});
    FB::Init();
    tw.Step();
    ASSERT_TRUE(FirebaseApp::DependenciesAvailable());
    ASSERT_TRUE(FB::IsInitialized());
}

class AnalyticsBattleTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        StartSdks(tw);
        auto& res = tw.engine().resources();
        res.SetOverride("Level/1", LevelJson(1, {{1, Camp, Player, 10, 0, -2}, {2, Camp, Neutral, 1, 0, 1}}));
        res.SetOverride("Level/2", LevelJson(2, {{1, Camp, Player, 0, 0, -1, 0}, {2, Camp, AiA, 20, 0, 1}}));
    }
    // The first start: the game scene is entered and level 1 begins at once.
    void EnterGame() {
        App::Instance().EnterGame();
        tw.Step();  // the scene loads at the end of this frame
        tw.Step();
        ASSERT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
    }
    void WinLevelOne() {
        Lay(1, 2);
        RunFor(0.8 + 1.75 + 0.8);
        ASSERT_EQ(Actor(2)->Owner(), Player);
        RunFor(1.05);
        ASSERT_EQ(Levels().LevelID().Value(), 2);
    }

    AnalyticsFolder files;
};

TEST_F(AnalyticsBattleTest, AScriptedRunLeavesExactlyTheTablesEventsInEachServicesFile) {
    EnterGame();
    const long long begunAt = tw.engine().time().UtcMilliseconds();
    WinLevelOne();  // the first-day open is counted 2 s into it
    GameManager::Instance()->GameReady();  // the win dialog's next level: the ready screen
    GameManager::Instance()->StartGame();
    Lay(2, 1);
    RunFor(0.8 + 1.2);
    ASSERT_EQ(GameManager::Instance()->NowGameState(), GameState::Result);
    EXPECT_EQ(Levels().LevelID().Value(), 2);
    App::Instance().GameStatic().WatchADPlus();  // the first advert closed

    const std::string version = std::string(R"({"version":")") + LINEHOLDS_VERSION + "\"}";
    EXPECT_EQ(files.Firebase(), (Sent{"GameFlow_EnterGame {}", R"(Stage_Begin {"stageId":"00001"})",
                                       R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                                       R"(Stage_Completed {"stageId":"00001"})", R"(Stage_Begin {"stageId":"00002"})",
                                       R"(Stage_Failed {"stageId":"00002","cause":"Fail"})", "WatchAd1 {}"}));
    EXPECT_EQ(files.Facebook(), (Sent{"GameFlow_EnterGame {}", R"(Stage_Begin {"stageId":"00001"})",
                                       R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                                       R"(Stage_Completed {"stageId":"00001"})", R"(Stage_Begin {"stageId":"00002"})",
                                       R"(Stage_Failed {"cause":"Fail","stageId":"00002"})", "WatchAd1 {}"}));
    EXPECT_EQ(files.AppsFlyer(), (Sent{"GameFlow_EnterGame {}", R"(BeginStage {"stageId":"00001"})",
                                        R"(NewPlayerOpenApp {"count":"1"})", "NewPlayer " + version,
                                        R"(CompletedStage {"stageId":"00001"})", R"(BeginStage {"stageId":"00002"})",
                                        R"(FailedStage {"cause":"Fail","stageId":"00002"})", "WatchAd1 {}"}));

    // Times are the engine clock's, in milliseconds since 1970 UTC.
    for (const fs::path& file : {FirebaseAnalytics::FilePath(), FB::FilePath(), AppsFlyer::FilePath()}) {
        auto lines = ReadFile(file);
        ASSERT_EQ(lines.size(), 8u) << file;
        EXPECT_EQ(lines[1]["time"].get<long long>(), begunAt) << file;
        // The open count waits 2 s from the start and resumes on the first frame after.
        EXPECT_NEAR(lines[2]["time"].get<long long>() - lines[0]["time"].get<long long>(), 2000, 17) << file;
        for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1]["time"], lines[i]["time"]) << file;
    }
}

TEST_F(AnalyticsBattleTest, AnUnwritableFolderWarnsOnceAndTheGameGoesOn) {
    const fs::path blocker = fs::path(files.dir.Path()) / "blocker";
    std::ofstream(blocker) << "a file where the folder should be";
    platform::EventLogFile::SetFolder(blocker / "lineholds");
    EXPECT_NO_THROW({
        EnterGame();
        WinLevelOne();
    });
    std::size_t warnings = 0;
    for (auto& l : tw.log().Lines()) warnings += l.type == engine::LogType::Warning && l.text.find("Cannot write events to") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "one warning for every event of three services";
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, (blocker / "lineholds").string()));
}

// A prop used in battle is counted by its goods name, then with the stage it was used
// on, however it was paid for; a video that does not pay out counts nothing.
TEST_F(AnalyticsBattleTest, APropUsedInBattleSendsUsePropThenUsePropStage) {
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 30, 0, 2}}, 12);
    bool videoPays = false;
    AdCalls::Install([&](const char*, std::function<void(bool)> done) { done(videoPays); }, nullptr);
    auto entry = [](int id) -> PropEntry* {
        for (auto* e : GameManager::Instance()->gameUIManager->gameUI->propPanel->Children()) {
            if (auto* p = e->GetComponent<PropEntry>(); p && p->propID == id) return p;
        }
        return nullptr;
    };
    auto useProps = [](const Sent& all) {
        Sent out;
        for (const auto& e : all) {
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
        Sent sent;  // the prop events this press adds
    };
    const Case cases[] = {
        {"from the stock", 101, 2, 0, false, {R"(UseProp {"id":"Bomb"})", R"(UsePropStage {"level":"00012"})"}},
        {"with coins", 102, 0, 500, false, {R"(UseProp {"id":"Intensify"})", R"(UsePropStage {"level":"00012"})"}},
        {"a video that does not pay", 103, 0, 0, false, {}},
        {"for a video", 103, 0, 0, true, {R"(UseProp {"id":"Frozen"})", R"(UsePropStage {"level":"00012"})"}},
    };
    auto& props = App::Instance().GetSystem<PropSystem>();
    Sent want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PropEntry* e = entry(c.prop);
        ASSERT_NE(e, nullptr);
        props.UseProp(c.prop, 100);
        props.AddProp(c.prop, c.stock);
        App::Instance().CurrencyModel().Coin.SetValue(c.coins);
        videoPays = c.pays;
        e->propBtn->Press();
        want.insert(want.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(useProps(files.Firebase()), want);
        EXPECT_EQ(useProps(files.Facebook()), want);
        EXPECT_EQ(useProps(files.AppsFlyer()), want);
    }
}

TEST(StaticModuleTest, SinksThatAreNotReadyDropEventsAndNothingIsQueued) {
    TestWorld tw;
    AnalyticsFolder files;
    StaticModule::BeginStage(7);  // before any start-up: only AppsFlyer has nothing to wait for

    std::optional<DependencyStatus> answer;
    FirebaseApp::SetSimulatedDependencyStatus(DependencyStatus::UnavailableOther);
    FirebaseApp::CheckAndFixDependenciesAsync([&](DependencyStatus s) { answer = s; });
    FB::Init();
    EXPECT_FALSE(answer.has_value()) << "the check answers on a later frame";
    tw.Step();
    EXPECT_EQ(answer, DependencyStatus::UnavailableOther);
    StaticModule::FailedStage(7, "Fail");  // Firebase failed: the other two still receive

    FirebaseApp::SetSimulatedDependencyStatus(DependencyStatus::Available);
    FirebaseApp::CheckAndFixDependenciesAsync({});
    StaticModule::WatchAd1();  // the second check has not answered yet
    tw.Step();
    StaticModule::WatchAd5();

    EXPECT_EQ(files.Firebase(), (Sent{"WatchAd5 {}"}));
    EXPECT_EQ(files.Facebook(), (Sent{R"(Stage_Failed {"cause":"Fail","stageId":"00007"})", "WatchAd1 {}", "WatchAd5 {}"}));
    EXPECT_EQ(files.AppsFlyer(), (Sent{R"(BeginStage {"stageId":"00007"})", R"(FailedStage {"cause":"Fail","stageId":"00007"})",
                                        "WatchAd1 {}", "WatchAd5 {}"}));

    // A Facebook start-up that fails still calls back; its events are dropped from then on.
    FB::Reset();
    FB::SetSimulatedInitSuccess(false);
    bool called = false;
    FB::Init([&] { called = true; });
    tw.Step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(FB::IsInitialized());
    StaticModule::WatchAd10();
    EXPECT_EQ(files.Facebook().size(), 3u);
    EXPECT_EQ(files.Firebase().back(), "WatchAd10 {}");

    IStaticDelegate::SetIsOpen(false);
    StaticModule::WatchAd20();
    IStaticDelegate::SetIsOpen(true);
    EXPECT_EQ(files.Firebase().back(), "WatchAd10 {}") << "a closed hub sends nothing";
    EXPECT_EQ(files.AppsFlyer().back(), "WatchAd10 {}");
}

TEST(StaticModuleTest, OnceOnlyEventsStoreTheirFlagFirstAndNeverSendAgain) {
    struct Case {
        void (*send)();
        const char* flag;
        const char* event;
    };
    const Case cases[] = {
        {StaticModule::LoginSecondDay, "LoginSecondDay_StaticModule", "LoginSecondDay"},
        {StaticModule::LoginThirdDay, "LoginThirdDay_StaticModule", "LoginThirdDay"},
        {StaticModule::LoginSevenDay, "LoginSevenDay_StaticModule", "LoginSevenDay"},
        {StaticModule::GameFlow_LoadingCompleted, "GameFlow_LoadingCompleted_StaticModule_GameFlowKey", "GameFlow_LoadingCompleted"},
        {StaticModule::GameFlow_EnterHome, "GameFlow_EnterHome_StaticModule_GameFlowKey", "GameFlow_EnterHome"},
        {StaticModule::GameFlow_EnterGame, "GameFlow_EnterGame_StaticModule_GameFlowKey", "GameFlow_EnterGame"},
        {StaticModule::GameFlow_InitSuccess, "GameFlow_InitSuccess_StaticModule_GameFlowKey",
         "GameFlow_InitSuccess_StaticModule_GameFlowKey"},
    };
    for (const Case& c : cases) {
        TestWorld tw;
        AnalyticsFolder files;
        c.send();
        c.send();
        EXPECT_EQ(files.AppsFlyer(), (Sent{std::string(c.event) + " {}"})) << c.flag;
        EXPECT_TRUE(Storage::Instance().GetBool(c.flag, false)) << c.flag;

        // An event dropped on its first occasion is not retried.
        IStaticDelegate::SetIsOpen(false);
        Storage::Instance().DeleteKey(c.flag);
        c.send();
        IStaticDelegate::SetIsOpen(true);
        c.send();
        EXPECT_EQ(files.AppsFlyer().size(), 1u) << c.flag;
    }
}

TEST(StaticModuleTest, EnterHomeOnASecondRunOfTheProgramSendsNothing) {
    TempDir save;
    const fs::path db = fs::path(save.Path()) / "settings.db";
    for (int run = 1; run <= 2; ++run) {
        TestWorld tw;
        tw.engine().SetSettings(engine::SqliteSettingsStore::Open(db, tw.log(), "x"));
        AnalyticsFolder files;
        StaticModule::GameFlow_EnterHome();
        EXPECT_EQ(files.AppsFlyer().size(), run == 1 ? 1u : 0u) << "run " << run;
    }
}

TEST(StaticModuleTest, EveryEventReachesEachServiceByItsOwnNamesAndTypes) {
    TestWorld tw;
    AnalyticsFolder files;
    StartSdks(tw);
    struct Case {
        std::function<void()> send;
        std::string firebase;
        std::string facebook = {};   // empty: as Firebase
        std::string appsFlyer = {};  // empty: as Firebase
    };
    const Case cases[] = {
        {[] { StaticModule::RewardTriger("NextLevel"); }, R"(AD_Reward_Triger {"pos":"NextLevel"})"},
        {[] { StaticModule::WatchRewardAds("NextLevel"); }, R"(AD_Reward_Watch {"pos":"NextLevel"})"},
        {StaticModule::RewardLoading, "AD_Reward_Loading {}"},
        {StaticModule::RewardLoadingYes, "AD_Reward_Loading_Yes {}"},
        {StaticModule::RewardLoadingReplace, "AD_Reward_Loading_Replace {}"},
        {StaticModule::RewardLoadingNo, "AD_Reward_Loading_No {}"},
        {StaticModule::RewardCompleted, "AD_Reward_Completed {}"},
        {StaticModule::RewardCancel, "AD_Reward_Cancel {}"},
        {[] { StaticModule::ADInsertitialTriger("Replace"); }, R"(AD_Insertitial_Triger {"pos":"Replace"})"},
        {[] { StaticModule::WatchInsertitialAds("Replace"); }, R"(AD_Insertitial_Watch {"pos":"Replace"})"},
        {StaticModule::ADInsertitialNo, "AD_Insertitial_No {}"},
        {[] { StaticModule::ADInsertitialTrigerBegin1("Home"); }, R"(AD_Insertitial_Triger_Begin_1 {"pos":"Home"})"},
        {StaticModule::WatchAd5, "WatchAd5 {}"},
        {StaticModule::WatchAd10, "WatchAd10 {}"},
        {StaticModule::WatchAd20, "WatchAd20 {}"},
        {StaticModule::ShareSuccess, "ShareSuccess {}"},
        {StaticModule::Click_EmailFeedback, "Click_EmailFeedback {}"},
        {StaticModule::RemoteNotificationReceive, "RemoteNotification_Receive {}"},
        {StaticModule::LocalNofificationScheduled, "LocalNofification_Scheduled {}"},
        {StaticModule::LocalNofificationCancel, "LocalNofification_Cancel {}"},
        {StaticModule::LocalNofificationInvokeApp, "LocalNofification_InvokeApp {}"},
        {StaticModule::SwitchMusicOff, "MusicOff {}"},
        {StaticModule::SwitchSoundOff, "SoundOff {}"},
        {StaticModule::SwitchVibrateOff, "VibrateOff {}"},
        {[] { StaticModule::AppsFlyerInstallStatus("Organic"); }, R"(AppsFlyer_Install_Type {"status":"Organic"})"},
        {[] { StaticModule::AppsFlyerMediaSource("af_app_invites"); },
         R"(AppsFlyer_Media_Source {"media_source":"af_app_invites"})"},
        {[] { StaticModule::AppsFlyerPlayerType("cash"); }, R"(AppsFlyer_Player_Type {"type":"cash"})"},
        {[] { StaticModule::UseProp("Bomb"); }, R"(UseProp {"id":"Bomb"})"},
        {[] { StaticModule::UsePropStage(12); }, R"(UsePropStage {"level":"00012"})"},
        {[] { StaticModule::ABTestPlayer("ABTest_Level_0402"); }, "ABTest_Level_0402 {}"},
        {[] { StaticModule::SetLevel(3); }, R"(level_up {"level":3})", R"(Level_Up {"level":3})", R"(LevelUp {"level":"3"})"},
        {[] { StaticModule::CompletedStageGetStarCount(2); }, R"(CompletedStageGetStarCount {"star":2})", "",
         R"(CompletedStageGetStarCount {"star":"2"})"},
        {[] { StaticModule::CompletedStageRemainStep(12, 4); }, R"(CompletedStageRemainStep {"00012":"4"})"},
        {[] { StaticModule::UIPoint_Dialog_Enter("WinDialog"); }, "UIPoint_WinDialog_Enter {}"},
        {StaticModule::Rating_StarUnder4, "Rating_RatingStarUnder4 {}"},
        {[] { StaticModule::UseCoin(UseCoinType::Buy6HLife); }, R"(UseCoin {"type":"Buy6HLife"})"},
        {[] { StaticModule::CoinNotEnough(CoinNotEnoughType::GameSkin); }, R"(Coin_Not_Enough {"type":"GameSkin"})"},
        {[] { StaticModule::ShowUnlockBG(3); }, R"(Unlock_BG {"ID":"3"})"},
        {[] { StaticModule::LifeNo(12); }, R"(Life_No {"level":"00012"})"},
        {[] { StaticModule::CheckInDaySum(4); }, R"(CheckInDaySum {"DaySum":"4"})"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        c.send();
        ++count;
        const Sent fb = files.Firebase(), fa = files.Facebook(), af = files.AppsFlyer();
        ASSERT_EQ(fb.size(), count) << c.firebase;
        ASSERT_EQ(fa.size(), count) << c.firebase;
        ASSERT_EQ(af.size(), count) << c.firebase;
        EXPECT_EQ(fb.back(), c.firebase);
        EXPECT_EQ(fa.back(), c.facebook.empty() ? c.firebase : c.facebook);
        EXPECT_EQ(af.back(), c.appsFlyer.empty() ? c.firebase : c.appsFlyer);
    }
    StaticModule::SetAccount("42");
    EXPECT_EQ(files.Firebase().size() + files.Facebook().size() + files.AppsFlyer().size(), 3 * count)
        << "no installed service takes the account";
}

TEST(StaticModuleTest, StageIdsAreFiveCharactersWithZerosInFront) {
    const std::pair<int, const char*> cases[] = {{7, "00007"}, {12, "00012"}, {0, "00000"},
                                                 {9999, "09999"}, {10000, "10000"}, {123456, "123456"}};
    for (auto [num, id] : cases) EXPECT_EQ(StaticModule::StageNumToString(num), id) << num;
}

TEST(StaticModuleTest, NewPlayerEventsFollowTheCalendarDaysSinceTheFirstStart) {
    ScopedTimeZone zone("UTC0");
    TestWorld tw;
    AnalyticsFolder files;
    StartSdks(tw);
    App::Instance();  // records the first start: 2026-01-01 00:00
    const std::int64_t firstStart = tw.clock().UtcMilliseconds();
    const char* expected[] = {"CompletedStageNewPlayerDay1", "CompletedStageNewPlayerDay2", "CompletedStageNewPlayerDay3",
                              nullptr};
    for (int day = 0; day < 4; ++day) {
        tw.clock().SetUtcMilliseconds(firstStart + day * 86400000LL + 23 * 3600000LL);
        const std::size_t before = files.Firebase().size();
        StaticModule::CompletedStageNewPlayer(3);
        StaticModule::NewPlayerBackHome(3);
        StaticModule::NewPlayerFirstOpenBackHome(402, 2);  // not the first open: never
        StaticModule::NewPlayerFirstOpenBackHome(402, 1);
        StaticModule::NewPlayerFirstDayStageBegin(402, 3);
        const Sent all = files.Firebase();
        const Sent sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        Sent want;
        if (expected[day]) want.push_back(std::string(expected[day]) + R"( {"Level":"00003"})");
        if (day == 0) {
            want.insert(want.end(), {R"(NewPlayerBackHome {"level":"00003"})", R"(NewPlayerFirstOpenBackHome {"ABTestID":"402"})",
                                     R"(NewPlayerFirstDayStageBegin {"402":"00003"})"});
        }
        EXPECT_EQ(sent, want) << "day " << day;
    }
}

TEST(EditorStaticTest, WritesEachCallToTheLogUnderItsTitle) {
    TestWorld tw;
    EditorStatic sink;
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { sink.LogEvent("MusicOff"); }, "MusicOff"},
        {[&] { sink.LogEvent("CompletedStageGetStarCount", "star", 2); }, "name:CompletedStageGetStarCount parameter:star int value:2"},
        {[&] { sink.LogEvent("UseProp", "id", std::string("Bomb")); }, "name:UseProp parameter:id string value:Bomb"},
        {[&] { sink.LogEvent("Stage", {{"a", 1}, {"b", std::string("x")}}); }, "name:Stage parameter length:2 "},
        {[&] { sink.BeginStage("00007"); }, "BeginStage 00007"},
        {[&] { sink.CompletedStage("00007"); }, "CompletedStage 00007"},
        {[&] { sink.FailedStage("00007", "Fail"); }, "FailedStage 00007"},
        {[&] { sink.LevelUp(3); }, "LevelUp 3"},
        {[&] { sink.SetAccount("42"); }, "SetAccount 42"},
    };
    for (auto& [call, text] : cases) {
        call();
        EXPECT_EQ(tw.log().Lines().back().text, std::string("<color=00FF2FF>IStatic:</color> ") + text);
    }
}

}  // namespace
