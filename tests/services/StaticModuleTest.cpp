// The analytics hub on the stand-in SDKs: the once-only flags, sinks that are not
// ready, each event's names and types, and the new-player days.
#include "services/StaticModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "AnalyticsFixture.h"
#include "framework/Storage.h"
#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "services/EditorStatic.h"
#include "services/IStaticDelegate.h"

namespace {

namespace fs = std::filesystem;
using platform::AppsFlyer;
using platform::DependencyStatus;
using platform::FB;
using platform::FirebaseAnalytics;
using platform::FirebaseApp;

// Follows the three services through their start-ups. An event sent while a service is not ready
// is lost for that service alone, and nothing is delivered later.
TEST(StaticModuleTest, SinksThatAreNotReadyDropEventsAndNothingIsQueued) {
    TestWorld tw;
    AnalyticsFolder files;
    StaticModule::BeginStage(7);  // before any start-up: only AppsFlyer has nothing to wait for

    // Left empty at first, so that no answer yet can be told apart from each possible status.
    std::optional<DependencyStatus> answer;
    FirebaseApp::SetSimulatedDependencyStatus(DependencyStatus::UnavailableOther);
    FirebaseApp::CheckAndFixDependenciesAsync([&](DependencyStatus s) { answer = s; });
    FB::Init();
    EXPECT_FALSE(answer.has_value()) << "the check answers on a later frame";
    tw.Step();
    EXPECT_EQ(answer, DependencyStatus::UnavailableOther);
    StaticModule::FailedStage(7, "Fail");  // Firebase failed: the other two still receive

    FirebaseApp::SetSimulatedDependencyStatus(DependencyStatus::Available);
    // Starts a second check with an empty callback. Until it answers, the earlier failure still
    // holds for Firebase, so WatchAd1 is lost there while the other two receive it.
    FirebaseApp::CheckAndFixDependenciesAsync({});
    StaticModule::WatchAd1();  // the second check has not answered yet
    tw.Step();
    StaticModule::WatchAd5();

    // Firebase got only what was sent after its successful check. Facebook misses just the
    // BeginStage from before its start, and AppsFlyer has all four. The same failure is called
    // Stage_Failed on Facebook and FailedStage on AppsFlyer.
    EXPECT_EQ(files.Firebase(), (EventLines{"WatchAd5 {}"}));
    EXPECT_EQ(files.Facebook(), (EventLines{R"(Stage_Failed {"cause":"Fail","stageId":"00007"})",
                                            "WatchAd1 {}", "WatchAd5 {}"}));
    EXPECT_EQ(files.AppsFlyer(), (EventLines{R"(BeginStage {"stageId":"00007"})",
                                             R"(FailedStage {"cause":"Fail","stageId":"00007"})",
                                             "WatchAd1 {}", "WatchAd5 {}"}));

    // A Facebook start-up that fails still calls back; its events are dropped from then on.
    FB::Reset();
    // The outcome is set before Init, and the reset above is needed because Facebook was already
    // up from the first part of the test.
    FB::SetSimulatedInitSuccess(false);
    bool called = false;
    FB::Init([&] { called = true; });
    tw.Step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(FB::IsInitialized());
    StaticModule::WatchAd10();
    // Still the three events from before, so WatchAd10 did not reach Facebook, while Firebase
    // shows it as its latest.
    EXPECT_EQ(files.Facebook().size(), 3u);
    EXPECT_EQ(files.Firebase().back(), "WatchAd10 {}");

    // The switch is static and would silence later tests too, so it is opened again right after
    // the one call.
    IStaticDelegate::SetIsOpen(false);
    StaticModule::WatchAd20();
    IStaticDelegate::SetIsOpen(true);
    EXPECT_EQ(files.Firebase().back(), "WatchAd10 {}") << "a closed hub sends nothing";
    EXPECT_EQ(files.AppsFlyer().back(), "WatchAd10 {}");
}

TEST(StaticModuleTest, OnceOnlyEventsStoreTheirFlagFirstAndNeverSendAgain) {
    // One once-only event: the function that sends it, the storage key that marks it as sent, and
    // the name it is sent under.
    struct Case {
        void (*send)();
        const char* flag;
        const char* event;
    };
    // The key is the event name with a suffix, except in the last row, where the event is sent
    // under the whole key.
    const Case cases[] = {
        {StaticModule::LoginSecondDay, "LoginSecondDay_StaticModule", "LoginSecondDay"},
        {StaticModule::LoginThirdDay, "LoginThirdDay_StaticModule", "LoginThirdDay"},
        {StaticModule::LoginSevenDay, "LoginSevenDay_StaticModule", "LoginSevenDay"},
        {StaticModule::GameFlow_LoadingCompleted,
         "GameFlow_LoadingCompleted_StaticModule_GameFlowKey", "GameFlow_LoadingCompleted"},
        {StaticModule::GameFlow_EnterHome, "GameFlow_EnterHome_StaticModule_GameFlowKey",
         "GameFlow_EnterHome"},
        {StaticModule::GameFlow_EnterGame, "GameFlow_EnterGame_StaticModule_GameFlowKey",
         "GameFlow_EnterGame"},
        {StaticModule::GameFlow_InitSuccess, "GameFlow_InitSuccess_StaticModule_GameFlowKey",
         "GameFlow_InitSuccess_StaticModule_GameFlowKey"},
    };
    for (const Case& c : cases) {
        // A new world and folder for each row, so that flags and event files start empty. No SDK
        // is started, which is why only AppsFlyer, the one that needs no start-up, is looked at.
        TestWorld tw;
        AnalyticsFolder files;
        c.send();
        c.send();
        EXPECT_EQ(files.AppsFlyer(), (EventLines{std::string(c.event) + " {}"})) << c.flag;
        EXPECT_TRUE(Storage::Instance().GetBool(c.flag, false)) << c.flag;

        // An event dropped on its first occasion is not retried.
        IStaticDelegate::SetIsOpen(false);
        // Deleting the flag makes the event due again while the hub is closed. The next send
        // stores the flag and drops the event, so the send after reopening finds the flag and the
        // count stays at 1.
        Storage::Instance().DeleteKey(c.flag);
        c.send();
        IStaticDelegate::SetIsOpen(true);
        c.send();
        EXPECT_EQ(files.AppsFlyer().size(), 1u) << c.flag;
    }
}

TEST(StaticModuleTest, EnterHomeOnASecondRunOfTheProgramSendsNothing) {
    // Lives outside the loop so that both runs open the same database, while the world and the
    // event folder are new each time.
    TempDir save;
    const fs::path db = fs::path(save.Path()) / "settings.db";
    for (int run = 1; run <= 2; ++run) {
        TestWorld tw;
        // The stored settings must replace the world's own before the event is sent, or the flag
        // would not be there for the second run.
        tw.engine().SetSettings(engine::SqliteSettingsStore::Open(db, tw.log(), "x"));
        AnalyticsFolder files;
        StaticModule::GameFlow_EnterHome();
        // The folder is new in each run, so 0 in the second run means that nothing was sent, not
        // that an old event was counted.
        EXPECT_EQ(files.AppsFlyer().size(), run == 1 ? 1u : 0u) << "run " << run;
    }
}

TEST(StaticModuleTest, EveryEventReachesEachServiceByItsOwnNamesAndTypes) {
    TestWorld tw;
    AnalyticsFolder files;
    // All three services have to be ready first, or the counts below would differ from one to
    // another.
    StartSdks(tw);
    // One event as each service should write it. The last two texts are given only where they
    // differ from Firebase's.
    struct Case {
        std::function<void()> send;
        std::string firebase;
        std::string facebook = {};   // empty: as Firebase
        std::string appsFlyer = {};  // empty: as Firebase
    };
    // Services differ in names and in types: SetLevel(3) is level_up on Firebase, Level_Up on
    // Facebook and LevelUp on AppsFlyer, where the 3 also becomes a text. Stage numbers appear as
    // five-character ids, and CompletedStageRemainStep uses that id as the parameter name, so 12
    // and 4 give "00012":"4".
    const Case cases[] = {
        {[] { StaticModule::RewardTriger("NextLevel"); },
         R"(AD_Reward_Triger {"pos":"NextLevel"})"},
        {[] { StaticModule::WatchRewardAds("NextLevel"); },
         R"(AD_Reward_Watch {"pos":"NextLevel"})"},
        {StaticModule::RewardLoading, "AD_Reward_Loading {}"},
        {StaticModule::RewardLoadingYes, "AD_Reward_Loading_Yes {}"},
        {StaticModule::RewardLoadingReplace, "AD_Reward_Loading_Replace {}"},
        {StaticModule::RewardLoadingNo, "AD_Reward_Loading_No {}"},
        {StaticModule::RewardCompleted, "AD_Reward_Completed {}"},
        {StaticModule::RewardCancel, "AD_Reward_Cancel {}"},
        {[] { StaticModule::ADInsertitialTriger("Replace"); },
         R"(AD_Insertitial_Triger {"pos":"Replace"})"},
        {[] { StaticModule::WatchInsertitialAds("Replace"); },
         R"(AD_Insertitial_Watch {"pos":"Replace"})"},
        {StaticModule::ADInsertitialNo, "AD_Insertitial_No {}"},
        {[] { StaticModule::ADInsertitialTrigerBegin1("Home"); },
         R"(AD_Insertitial_Triger_Begin_1 {"pos":"Home"})"},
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
        {[] { StaticModule::AppsFlyerInstallStatus("Organic"); },
         R"(AppsFlyer_Install_Type {"status":"Organic"})"},
        {[] { StaticModule::AppsFlyerMediaSource("af_app_invites"); },
         R"(AppsFlyer_Media_Source {"media_source":"af_app_invites"})"},
        {[] { StaticModule::AppsFlyerPlayerType("cash"); },
         R"(AppsFlyer_Player_Type {"type":"cash"})"},
        {[] { StaticModule::UseProp("Bomb"); }, R"(UseProp {"id":"Bomb"})"},
        {[] { StaticModule::UsePropStage(12); }, R"(UsePropStage {"level":"00012"})"},
        {[] { StaticModule::ABTestPlayer("ABTest_Level_0402"); }, "ABTest_Level_0402 {}"},
        {[] { StaticModule::SetLevel(3); }, R"(level_up {"level":3})", R"(Level_Up {"level":3})",
         R"(LevelUp {"level":"3"})"},
        {[] { StaticModule::CompletedStageGetStarCount(2); },
         R"(CompletedStageGetStarCount {"star":2})", "",
         R"(CompletedStageGetStarCount {"star":"2"})"},
        {[] { StaticModule::CompletedStageRemainStep(12, 4); },
         R"(CompletedStageRemainStep {"00012":"4"})"},
        {[] { StaticModule::UIPoint_Dialog_Enter("WinDialog"); }, "UIPoint_WinDialog_Enter {}"},
        {StaticModule::Rating_StarUnder4, "Rating_RatingStarUnder4 {}"},
        {[] { StaticModule::UseCoin(UseCoinType::Buy6HLife); }, R"(UseCoin {"type":"Buy6HLife"})"},
        {[] { StaticModule::CoinNotEnough(CoinNotEnoughType::GameSkin); },
         R"(Coin_Not_Enough {"type":"GameSkin"})"},
        {[] { StaticModule::ShowUnlockBG(3); }, R"(Unlock_BG {"ID":"3"})"},
        {[] { StaticModule::LifeNo(12); }, R"(Life_No {"level":"00012"})"},
        {[] { StaticModule::CheckInDaySum(4); }, R"(CheckInDaySum {"DaySum":"4"})"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        c.send();
        ++count;
        const EventLines fb = files.Firebase(), fa = files.Facebook(), af = files.AppsFlyer();
        // One call must add exactly one event to each service. A missing or doubled event ends the
        // test here, since it would put the counts of all later rows out and back() could belong
        // to an earlier call.
        ASSERT_EQ(fb.size(), count) << c.firebase;
        ASSERT_EQ(fa.size(), count) << c.firebase;
        ASSERT_EQ(af.size(), count) << c.firebase;
        EXPECT_EQ(fb.back(), c.firebase);
        EXPECT_EQ(fa.back(), c.facebook.empty() ? c.firebase : c.facebook);
        EXPECT_EQ(af.back(), c.appsFlyer.empty() ? c.firebase : c.appsFlyer);
    }
    StaticModule::SetAccount("42");
    // The total stays at three per row, which shows that SetAccount added no event to any of the
    // files.
    EXPECT_EQ(files.Firebase().size() + files.Facebook().size() + files.AppsFlyer().size(),
              3 * count)
        << "no installed service takes the account";
}

TEST(StaticModuleTest, StageIdsAreFiveCharactersWithZerosInFront) {
    // Five is a minimum width and not a limit: 123456 has six digits and is kept whole.
    const std::pair<int, const char*> cases[] = {{7, "00007"},     {12, "00012"},
                                                 {0, "00000"},     {9999, "09999"},
                                                 {10000, "10000"}, {123456, "123456"}};
    for (auto [num, id] : cases) EXPECT_EQ(StaticModule::StageNumToString(num), id) << num;
}

// The days come from the game (the app model's calendar days); without them the
// hub sends none of these events.
TEST(StaticModuleTest, NewPlayerEventsFollowTheCalendarDaysSinceTheFirstStart) {
    TestWorld tw;
    AnalyticsFolder files;
    StartSdks(tw);
    // Indexed by the loop's day. The first three days have an event of their own, and the two
    // nullptr entries stand for the fourth day and for the pass in which no day is known.
    const char* expected[] = {"CompletedStageNewPlayerDay1", "CompletedStageNewPlayerDay2",
                              "CompletedStageNewPlayerDay3", nullptr, nullptr};
    // Declared outside the loop because the function given to the hub holds it by reference and is
    // called later, when the events are sent.
    double newPlayerDay = 0;
    for (int day = 0; day < 5; ++day) {
        const bool known = day < 4;
        if (known) {
            newPlayerDay = day;
            StaticModule::SetNewPlayerDay([&] { return newPlayerDay; });
        } else {
            // Takes the source of the day away, and the hub must then send none of the events
            // below.
            StaticModule::SetNewPlayerDay(nullptr);
        }
        // The files keep growing from day to day, so this count marks where the current day's
        // events begin.
        const std::size_t before = files.Firebase().size();
        StaticModule::CompletedStageNewPlayer(3);
        StaticModule::NewPlayerBackHome(3);
        StaticModule::NewPlayerFirstOpenBackHome(402, 2);  // not the first open: never
        StaticModule::NewPlayerFirstOpenBackHome(402, 1);
        StaticModule::NewPlayerFirstDayStageBegin(402, 3);
        // Kept in a variable so that both iterators below come from the same list; two separate
        // calls would give two lists.
        const EventLines all = files.Firebase();
        const EventLines sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EventLines want;
        if (expected[day]) want.push_back(std::string(expected[day]) + R"( {"Level":"00003"})");
        // On the first day three more events follow the stage event, in the order of the calls
        // above. They are tied to day 0 alone, so on days 1 and 2 the stage event stands by
        // itself.
        if (day == 0) {
            want.insert(want.end(), {R"(NewPlayerBackHome {"level":"00003"})",
                                     R"(NewPlayerFirstOpenBackHome {"ABTestID":"402"})",
                                     R"(NewPlayerFirstDayStageBegin {"402":"00003"})"});
        }
        EXPECT_EQ(sent, want) << (known ? "day " + std::to_string(day)
                                        : std::string("no day known"));
    }
}

// Covers the sink that writes to the log instead of to a service.
TEST(EditorStaticTest, WritesEachCallToTheLogUnderItsTitle) {
    TestWorld tw;
    EditorStatic sink;
    // The texts leave out the coloured title, which is put in front for the comparison. The value
    // type in a line follows the argument, int for 2 and string for Bomb. A list of parameters is
    // logged only by its length, and FailedStage leaves out its cause.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { sink.LogEvent("MusicOff"); }, "MusicOff"},
        {[&] { sink.LogEvent("CompletedStageGetStarCount", "star", 2); },
         "name:CompletedStageGetStarCount parameter:star int value:2"},
        {[&] { sink.LogEvent("UseProp", "id", std::string("Bomb")); },
         "name:UseProp parameter:id string value:Bomb"},
        {[&] {
             sink.LogEvent("Stage", {{"a", 1}, {"b", std::string("x")}});
         },
         "name:Stage parameter length:2 "},
        {[&] { sink.BeginStage("00007"); }, "BeginStage 00007"},
        {[&] { sink.CompletedStage("00007"); }, "CompletedStage 00007"},
        {[&] { sink.FailedStage("00007", "Fail"); }, "FailedStage 00007"},
        {[&] { sink.LevelUp(3); }, "LevelUp 3"},
        {[&] { sink.SetAccount("42"); }, "SetAccount 42"},
    };
    for (auto& [call, text] : cases) {
        call();
        // Compares only the newest line, so the text has to be the last thing that the call logs.
        EXPECT_EQ(tw.log().Lines().back().text,
                  std::string("<color=00FF2FF>IStatic:</color> ") + text);
    }
}

}  // namespace
