// The "Loading" scene as the program starts it: the SDKs, the offline notice, the day
// logins and the fade into the game through App.EnterGame.
#include "features/Loading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "app/App.h"
#include "app/LocalUserSystem.h"
#include "app/SceneManager.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "framework/DataFormater.h"
#include "framework/Dialog.h"
#include "platform/Device.h"
#include "scenes/GameScenes.h"
#include "services/AnalyticsFixture.h"
#include "services/MAXSDKManager.h"

namespace {

using platform::NetworkReachability;

class LoadingTest : public ::testing::Test {
protected:
    LoadingTest() { RegisterGameContent(tw.world()); }
    ~LoadingTest() override {
        platform::Device::SetSimulatedReachability(std::nullopt);
        AnalyticsFolder::ResetStandIns();
    }
    // The network state has to be set before the scene loads, because the scene acts on it as soon
    // as it starts. After the two frames the SDKs are started or the offline notice is up, and the
    // tests count their seconds from there.
    void Open(NetworkReachability reachability) {
        platform::Device::SetSimulatedReachability(reachability);
        ::SceneManager::LoadScene(::SceneManager::LoadingScene);
        tw.Frame();  // the scene is built at the end of this frame
        tw.Frame();  // and starts in this one
    }
    bool InGame() { return tw.world().ActiveSceneName() == ::SceneManager::GameStageScene; }
    // Asks IsActive first, so a notice that is not up comes back as null and tests can use the
    // result as a yes or no.
    Veyloft::Dialog::YesNoDialog* Notice() {
        using Veyloft::Dialog::DialogManager;
        if (!DialogManager::Instance()->IsActive<Veyloft::Dialog::YesNoDialog>()) return nullptr;
        return DialogManager::Instance()->GetDialog<Veyloft::Dialog::YesNoDialog>();
    }
    std::size_t EventLines(const std::string& name) {
        std::size_t n = 0;
        // rfind with position 0 matches only at the start of the line, so this is a prefix test
        // whose true or false adds 1 or 0.
        for (const std::string& e : files.Firebase()) n += e.rfind(name, 0) == 0;
        return n;
    }

    TestWorld tw;
    AnalyticsFolder files;
};

// The nonzero results equal the larger of width/1080 and height/1920, plus 0.1. For 540x2400 that
// is max(0.5, 1.25) + 0.1 = 1.35, and for 2160x960 it is max(2, 0.5) + 0.1 = 2.1.
TEST(LoadingBackgroundTest, StretchesOnSmallScreensAndScalesOnLargeOnes) {
    struct Case {
        float width, height, scale;  // 0: stretched to its parent
    } cases[] = {
        {720, 1280, 0},     {1440, 2560, 4.f / 3 + 0.1f}, {1080, 2400, 1.35f},
        {1080, 1920, 1.1f}, {540, 2400, 1.35f},           {2160, 960, 2.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Loading::BackgroundScale(c.width, c.height), c.scale, 1e-5)
            << c.width << "x" << c.height;
}

TEST_F(LoadingTest, OnlineItEntersTheGameAboutTwoAndAHalfSecondsLaterWhateverTheNetwork) {
    Open(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(MAXSDKManager::IsInited()) << "the SDKs start with the scene";
    EXPECT_EQ(::SceneManager::CurrentScene(), "Loading");
    // The two runs bracket the entry: still loading after 2.4 s, in the game by 2.6 s. The
    // completed event must already be logged in the first part, while the enter event may come
    // only with the scene change.
    tw.RunFor(2.4);
    EXPECT_FALSE(InGame());
    EXPECT_EQ(EventLines("GameFlow_LoadingCompleted"), 1u);
    EXPECT_EQ(EventLines("GameFlow_EnterGame"), 0u);
    tw.RunFor(0.2);
    EXPECT_TRUE(InGame());
    EXPECT_EQ(::SceneManager::CurrentScene(), "Game");
    EXPECT_EQ(::SceneManager::PreviousScene(), "Loading");
    EXPECT_EQ(EventLines("GameFlow_EnterGame"), 1u);
    EXPECT_TRUE(App::Instance().GetSystem<LocalUserSystem>().IsGuestLoginDone());
    EXPECT_FALSE(Notice());
}

TEST_F(LoadingTest, OfflineNothingProceedsUntilTheNoticeIsConfirmed) {
    Open(NetworkReachability::NotReachable);
    auto* notice = Notice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->_titleText->text, "Notice");
    EXPECT_FALSE(notice->_btnNo->gameObject().activeSelf()) << "a single confirm button";
    // Thirty seconds is far beyond the normal wait, so a timer running behind the notice would
    // show up here as an entered game or a finished login.
    tw.RunFor(30);
    EXPECT_FALSE(InGame());
    EXPECT_FALSE(App::Instance().GetSystem<LocalUserSystem>().IsGuestLoginDone());
    notice->_btnOk->onClick.Invoke();
    // After the confirm the usual wait still applies, so this allows the same 2.6 s as the online
    // start.
    tw.RunFor(2.6);
    EXPECT_TRUE(InGame());
}

TEST_F(LoadingTest, TheFirstStartStoresTheFirstLoginAndALaterOneKeepsIt) {
    Open(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The login is recorded well before the game is entered, so 1.1 s is enough. The tolerance of
    // 1 below lets the clock pass a second boundary between the two readings.
    tw.RunFor(1.1);
    GameStatic& stats = App::Instance().GameStatic();
    EXPECT_NEAR(stats.FirstLoginTime, DataFormater::NowTimeStamp(), 1);
    EXPECT_FALSE(stats.HaveSecondDayLogin.Value());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "First login in "));
}

TEST_F(LoadingTest, AStartOnTheSecondDayKeepsTheFirstLoginAndMarksTheSecondDay) {
    // The save of a player who first came a day and a half ago.
    const int first = DataFormater::NowTimeStamp() - 36 * 3600;
    // 36 hours, or 129600 s, is more than one day and less than two. It has to be stored before
    // Open, or the scene would find no earlier login and record a new one.
    App::Instance().GameStatic().SetFirstLoginTime(first);
    Open(NetworkReachability::ReachableViaLocalAreaNetwork);
    tw.RunFor(1.1);
    EXPECT_EQ(App::Instance().GameStatic().FirstLoginTime, first);
    EXPECT_TRUE(App::Instance().GameStatic().HaveSecondDayLogin.Value());
    EXPECT_FALSE(tw.Logged(engine::LogType::Log, "First login in "));
}

TEST_F(LoadingTest, SkippingTheFixedWaitEntersTheGameOnTheFirstFrame) {
    // The switch must be set before the scene starts. The game is then active by the end of the
    // two frames that Open runs.
    Loading::SetSkipFixedWait(true);
    Open(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(InGame());
    // Firebase and Facebook answer their start a frame later: only AppsFlyer hears it.
    const ::EventLines heard = files.AppsFlyer();
    // Compares the whole line, including the empty parameter list, where the fixture's EventLines
    // matches only a prefix.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "GameFlow_EnterGame {}"), heard.end());
}

}  // namespace
