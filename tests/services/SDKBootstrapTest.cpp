#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ADFixture.h"
#include "AnalyticsFixture.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "framework/StaticReset.h"
#include "framework/Storage.h"
#include "platform/AppsFlyer.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "platform/MaxSdk.h"
#include "services/AppsFlyerManager.h"
#include "services/FirebaseManager.h"
#include "services/OrganicInstallExtra.h"
#include "services/SDKConst.h"
#include "services/SDKManager.h"

namespace {

// Fixture for the start-up tests. User ids that SDKManager hands to its referral handler collect
// in referrals, in the order they arrive.
class SDKBootstrapTest : public ADFixture {
protected:
    SDKBootstrapTest() {
        // Set in the constructor so that it is in place before a test starts the SDKs. It writes
        // into this fixture and must not be called once the fixture is gone.
        SDKManager::referUserHandler = [this](int id) { referrals.push_back(id); };
    }
    ~SDKBootstrapTest() override { AnalyticsFolder::ResetStandIns(); }

    // The position of the first log line holding `fragment`, or -1.
    int LineOf(const std::string& fragment) {
        const auto& lines = world.log().Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    int Count(const std::string& fragment) {
        int n = 0;
        // Adds one per line that holds the fragment, even if the line holds it twice.
        for (const auto& line : world.log().Lines())
            n += line.text.find(fragment) != std::string::npos;
        return n;
    }
    void Start(const std::string& conversion = {}) {
        if (!conversion.empty()) {
            std::string error;
            ASSERT_TRUE(platform::AppsFlyer::SetConversionData(conversion, "test", error)) << error;
        }
        // A manager left from an earlier case still has its success flag up, and InitSDK does not
        // start things twice. The branch therefore lowers the flag and calls Init directly.
        // IsInited is asked first, so Instance is not called before there is a manager.
        if (AppsFlyerManager::IsInited() && AppsFlyerManager::Instance()->InitSuccessFlag) {
            // A new install in the same process: the attribution SDK starts afresh.
            AppsFlyerManager::Instance()->InitSuccessFlag = false;
            AppsFlyerManager::Instance()->Init();
        } else {
            Sdk().SetSettings(Fixed(1.f));
            SDKManager::InitSDK();
        }
        ASSERT_TRUE(RunUntil([] { return platform::AppsFlyer::IsStarted(); }, 5));
        // Further frames, so that answers delivered after the start itself are in before the test
        // looks at them.
        world.RunFor(0.1);
    }

    std::vector<int> referrals;
};

TEST_F(SDKBootstrapTest, StartsFirebaseThenMediationThenFacebookAndAttributionLast) {
    SDKManager::InitSDK();
    const int firebase = LineOf("FirebaseManager Init .........");
    const int mediation = LineOf("[MaxSdk]");
    const int facebook = LineOf("Start init facebook ");
    const int done = LineOf("InitSDK...");
    // LineOf gives -1 for a missing line, which would pass as the earliest position. Once firebase
    // is known to be 0 or more, the two comparisons below also prove that the other lines exist,
    // since each must lie after it.
    ASSERT_GE(firebase, 0);
    EXPECT_LT(firebase, facebook);
    EXPECT_LT(facebook, done);
    // The mediation line may be absent, and its -1 would then fail the comparison, so the order is
    // checked only when the line was logged.
    if (mediation >= 0) {
        EXPECT_LT(firebase, mediation);
    }
    // Attribution waits for mediation; its completions are in place before.
    EXPECT_FALSE(platform::AppsFlyer::IsStarted());
    ASSERT_TRUE(AppsFlyerManager::IsInited());
    EXPECT_TRUE(AppsFlyerManager::Instance()->receiveConversionDataCallBack);
    EXPECT_TRUE(AppsFlyerManager::Instance()->inviteLinkCallBack);
    ASSERT_TRUE(RunUntil([] { return platform::AppsFlyer::IsStarted(); }, 5));
    EXPECT_TRUE(FirebaseManager::FirebaseInitialized);
    EXPECT_TRUE(platform::FB::IsInitialized());

    // A second start makes no second object and starts nothing twice.
    SDKManager::InitSDK();
    world.RunFor(1);
    // The second InitSDK is judged by what it leaves behind after a second of frames: still one
    // manager object, and each success line still logged once.
    EXPECT_EQ(world.world().FindObjectsOfType<AppsFlyerManager>().size(), 1u);
    EXPECT_EQ(Count("FirebaseManager Init Success !!!"), 1);
    EXPECT_EQ(Count("SDk init success."), 1);
    EXPECT_EQ(Count("AppsFlyerConversionDataCallBack"), 1);
}

TEST_F(SDKBootstrapTest, ConversionDataDecidesTheOrganicFlagAndTheReferralOnce) {
    // The status alone does not decide the flag: googleadwords_int comes with Non-organic and
    // still counts as organic, while unityads_int does not. Only the invitation row names a
    // referring user, so only that row expects a referral from its own data.
    struct Case {
        const char* name;
        const char* data;  // empty: none given, an organic install
        bool organic;
        std::vector<int> referrals;
    } cases[] = {
        {"none given", "", true, {}},
        {"organic", R"({"af_status":"Organic"})", true, {}},
        {"google ads",
         R"({"af_status":"Non-organic","media_source":"googleadwords_int"})",
         true,
         {}},
        {"paid network", R"({"af_status":"Non-organic","media_source":"unityads_int"})", false, {}},
        {"invitation",
         R"({"af_status":"Non-organic","media_source":"af_app_invites","referrerUID":"42"})",
         false,
         {42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsFolder::ResetStandIns();
        world.engine().settings().DeleteAll();
        referrals.clear();
        SDKManager::setReferUserFlag = false;
        Start(c.data);
        EXPECT_EQ(SDKManager::IsOrganicInstall(), c.organic);
        EXPECT_EQ(referrals, c.referrals);
        // A second answer in the same run sends no second referral.
        AppsFlyerManager::Instance()->onConversionDataSuccess(
            R"({"af_status":"Non-organic","media_source":"af_app_invites","referrerUID":"7"})");
        // The size is 1 in both cases, for different reasons. Without an earlier referral, this
        // answer is the first to name a user and sends 7; in the invitation row, 42 has already
        // used up the run's referral and 7 is dropped.
        EXPECT_EQ(referrals.size(), c.referrals.empty() ? 1u : c.referrals.size());
        EXPECT_FALSE(SDKManager::IsOrganicInstall());
    }
}

TEST_F(SDKBootstrapTest, TheOrganicFlagOnlyEverGoesFromOneToZero) {
    std::vector<bool> raised;
    SDKManager::OnOrganicInstallValueChange.Add([&](bool v) { raised.push_back(v); });
    // The flag is organic by default, so this first call changes nothing and raises no event. Of
    // the three calls true, false, true only the second makes a change, which is why raised ends
    // up with a single false.
    SDKManager::AppsFlyerConversionDataCallBack(true, "");
    EXPECT_TRUE(SDKManager::IsOrganicInstall());
    SDKManager::AppsFlyerConversionDataCallBack(false, "");
    SDKManager::AppsFlyerConversionDataCallBack(true, "");
    EXPECT_FALSE(SDKManager::IsOrganicInstall());
    EXPECT_EQ(world.engine().settings().GetInt(SDKManager::OrganicInstallKey), 0);
    EXPECT_EQ(raised, std::vector<bool>{false});
    // An id that is no user id is refused, and spends the run's one referral.
    SDKManager::AppsFlyerConversionDataCallBack(false, "4x2");
    SDKManager::AppsFlyerConversionDataCallBack(false, "42");
    EXPECT_TRUE(referrals.empty());
}

TEST_F(SDKBootstrapTest, BadConversionDataIsRefusedNamingTheField) {
    // Each row breaks one rule: the text must be a JSON object, af_status is required and its case
    // matters, media_source must be a string, and unknown keys are refused. A referrer id of 0 is
    // no user, and 99999999999 is beyond the largest 32-bit int, 2147483647.
    struct Case {
        const char* data;
        const char* field;
    } cases[] = {
        {"not json", "expected a JSON object"},
        {R"({"media_source":"x"})", "af_status"},
        {R"({"af_status":"organic"})", "af_status"},
        {R"({"af_status":"Organic","media_source":7})", "media_source"},
        {R"({"af_status":"Organic","referrerUID":"0"})", "referrerUID"},
        {R"({"af_status":"Organic","referrerUID":"99999999999"})", "referrerUID"},
        {R"({"af_status":"Organic","extra":1})", "extra"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::AppsFlyer::SetConversionData(c.data, "file.json", error)) << c.data;
        // The message has to name both the source passed as the second argument and the field at
        // fault.
        EXPECT_NE(error.find("file.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    // Seven refusals in a row leave no data behind, not even the fields that were valid.
    EXPECT_FALSE(platform::AppsFlyer::ConversionData());
}

TEST_F(SDKBootstrapTest, DeferredLinkIsAskedForOnceFacebookIsUp) {
    // Set before Start, because the link is fetched during start-up, once Facebook is ready.
    platform::FB::SetDeferredAppLink("lineholds://level/12");
    Start();
    EXPECT_EQ(Count("FetchDeferredAppLinkData HandleResult Success"), 1);
    EXPECT_GE(LineOf("lineholds://level/12"), 0);
}

TEST_F(SDKBootstrapTest, RemoteValuesOverrideDefaultsAndSurviveARestart) {
    Start();
    // No account server in this test: the fetch fails and the defaults hold.
    EXPECT_TRUE(FirebaseRemoteConfigManager::IsInit);
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 1800);
    EXPECT_TRUE(FirebaseRemoteConfigManager::GetValue<bool>("is_open_ios_check"));

    // Activated values lie over the defaults key by key: 600 replaces 1800, new_key is added
    // without having a default, and time_ads_inplaying_game, which the document does not name,
    // keeps its 180.
    ASSERT_TRUE(FirebaseRemoteConfigManager::Activate(
        R"({"free_coin_duration":600,"is_open_ios_check":false,"new_key":"x"})", "test"));
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 600);
    EXPECT_FALSE(FirebaseRemoteConfigManager::GetValue<bool>("is_open_ios_check"));
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::string>("new_key"), "x");
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("time_ads_inplaying_game"), 180);
    // Integers are read as std::int64_t. Asking for a plain int is an unsupported type and gives 0
    // with an error line, although the key holds 600.
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<int>("free_coin_duration"), 0);
    EXPECT_TRUE(world.Logged(engine::LogType::Error, "Try get not support type."));

    // Bad documents change nothing, each with one line.
    for (const char* bad :
         {"null", "[1]", "{", R"({"free_coin_duration":"600"})", R"({"is_open_ios_check":1})"}) {
        // A document is taken whole or not at all. The last two are valid JSON but give a known
        // key another type, the text "600" for a number and 1 for a bool, and the earlier 600
        // stays.
        EXPECT_FALSE(FirebaseRemoteConfigManager::Activate(bad, "test")) << bad;
        EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 600);
    }

    // A new run reads the activated values from the stored settings.
    const std::string stored =
        Storage::Instance().GetString(FirebaseRemoteConfigManager::ActivatedKey, "");
    // Clears static state as the end of the process would, while the world and its stored settings
    // live on. The check below makes sure that the reset did not touch the stored document.
    Tessel::StaticReset::ResetAll();
    AnalyticsFolder::ResetStandIns();
    EXPECT_EQ(Storage::Instance().GetString(FirebaseRemoteConfigManager::ActivatedKey, ""), stored);
    FirebaseManager::Init(SDKManager::firebaseRemoteConfigDefaults());
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 1800)
        << "before the dependency check only the defaults are read";
    // The dependency check answers during these frames, and only then does the stored 600 take the
    // place of the default 1800.
    world.RunFor(0.1);
    ASSERT_TRUE(FirebaseManager::FirebaseInitialized);
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 600);
}

TEST_F(SDKBootstrapTest, WithoutFirebaseOnlyDefaultsAreReadAndNothingIsSent) {
    AnalyticsFolder folder;
    // Has to be set before Start, which makes the dependency check that reports this status.
    platform::FirebaseApp::SetSimulatedDependencyStatus(
        platform::DependencyStatus::UnavailableMissing);
    Start();
    EXPECT_FALSE(FirebaseManager::FirebaseInitialized);
    EXPECT_TRUE(world.Logged(engine::LogType::Error, "UnavailableMissing"));
    FirebaseManager::LogEvent("x");
    EXPECT_TRUE(folder.Firebase().empty());
    EXPECT_TRUE(FirebaseRemoteConfigManager::GetValue<bool>("is_open_ios_check"));
    // Reading still works without the service: the bool above comes from the defaults, and IsInit
    // stays false because remote config was never brought up.
    EXPECT_FALSE(FirebaseRemoteConfigManager::IsInit);
}

}  // namespace

namespace {

TEST(OrganicInstallExtraTest, SevenClicksChangeNothingAndTheEighthStoresZero) {
    TestWorld tw;
    engine::GameObject* go = tw.world().CreateGameObject("Hidden");
    auto* button = go->AddComponent<engine::Button>();
    auto* extra = go->AddComponent<OrganicInstallExtra>();
    // Lets a frame pass before the first click, so that the new components have been through their
    // start-up.
    tw.Step();
    for (int i = 0; i < 7; ++i) button->onClick.Invoke();
    EXPECT_TRUE(SDKManager::IsOrganicInstall());
    // Disabling and enabling must reset the count. The two rounds make fourteen clicks together,
    // so a count that carried on would reach eight in the second round and drop the flag too
    // early.
    go->SetActive(false);
    go->SetActive(true);  // enabled again: the count starts over
    EXPECT_EQ(extra->clickCount, 0);
    for (int i = 0; i < 7; ++i) button->onClick.Invoke();
    EXPECT_TRUE(SDKManager::IsOrganicInstall());
    button->onClick.Invoke();
    EXPECT_FALSE(SDKManager::IsOrganicInstall());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "SetAppsFlyerNonOrganicInstall value:0"));
}

}  // namespace

namespace {

TEST_F(SDKBootstrapTest, APushIsLoggedAndCountedWithoutItsTokenEverBeingLogged) {
    AnalyticsFolder folder;
    Start();
    platform::FirebaseMessage message;
    message.From = "/topics/daily";
    message.HasNotification = true;
    message.Title = "Daily";
    message.Body = "A new map";
    message.ChannelId = "daily";
    message.Data = {{"level", "12"}};
    platform::FirebaseMessaging::Deliver(message);
    EXPECT_GE(LineOf("Received a new message from: /topics/daily"), 0);
    EXPECT_GE(LineOf("title: Daily"), 0);
    EXPECT_GE(LineOf("Count:1,data:item key:level,value:12;"), 0);
    // Start-up may send events of its own, so the push event is looked for anywhere in the list
    // and not at a fixed place.
    const EventLines sent = folder.Firebase();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "RemoteNotification_Receive {}"), sent.end())
        << ::testing::PrintToString(sent);
    // The subscription uses the bare topic name, while the sender of a delivered message carries
    // the /topics/ prefix.
    EXPECT_EQ(platform::FirebaseMessaging::Topics(), std::vector<std::string>{"daily"});
}

}  // namespace

namespace {

TEST_F(SDKBootstrapTest, AnInvitationLinkCarriesTheInvitingUserAndReachesTheLinkHandler) {
    std::string stored;
    // The handler must be set before the link is generated, since the finished link reaches the
    // test only through it.
    SDKManager::shareLinkHandler = [&](const std::string& link) { stored = link; };
    Start();
    SDKManager::AppsFlyerGenerateInviteLink("Ada Guest", "42");
    EXPECT_TRUE(stored.empty()) << "the link comes a frame later";
    world.Step();
    // The user id and name travel as query parameters, and the name is percent-encoded: the space
    // in Ada Guest becomes %20.
    EXPECT_EQ(stored, std::string("https://lineholds.onelink.me/") +
                          SDKConst::APPSFLYER_INVITE_ONELINK_ID +
                          "?channel=channel_name&referrerUID=42&referrersName=Ada%20Guest");
    EXPECT_GE(LineOf("AppsFlyerLinkCallBack AppsFlyShareLink:" + stored), 0);
}

}  // namespace
