// The windowed run on the fake clock, played through its screens as a player would:
// the ready screen's start, the win dialog's next button, the fail dialog's retry.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/App.h"
#include "app/AppModel.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Gestures.h"
#include "main/HeadlessRunner.h"
#include "main/PlaySession.h"
#include "platform/MaxSdk.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWiring.h"
#include "services/MAXSDKManager.h"

namespace {

class PlaySessionTest : public ::testing::Test {
protected:
    void Start(int level) {
        RegisterGameContent(tw.world());
        Levels().LevelID().SetValue(level);
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;
        // The loading scene: 1 s, 1 s more, then half a second's fade each way.
        tw.RunFor(3.1);
        ASSERT_EQ(tw.world().ActiveSceneName(), "Game");
    }
    // Presses a button where it shows on screen; false if it is not showing.
    bool Press(const std::string& name) {
        auto at = ButtonCentre(tw.world(), name);
        if (!at) return false;
        engine::GestureQueue taps;
        taps.TapScreen(*at);
        while (taps.Busy()) {
            taps.FeedFrame(tw.engine());
            tw.Step();
        }
        tw.RunFor(0.2);
        return true;
    }
    LevelSystem& Levels() { return App::Instance().GetSystem<LevelSystem>(); }
    std::size_t ActorCount() {
        return App::Instance().GetSystem<ActorSystem>().NowLevelActors().size();
    }
    GameState State() { return GameManager::Instance()->NowGameState(); }

    TestWorld tw;
    PlaySession session{tw.engine()};
};

TEST_F(PlaySessionTest, TheReadyScreenStartsTheBattleAndAWinLeadsOnByTheNextButton) {
    Start(2);
    EXPECT_TRUE(MAXSDKManager::IsInited()) << "the SDKs start with the session";
    EXPECT_EQ(State(), GameState::Ready) << "waits for the player";
    EXPECT_EQ(session.LevelsStarted(), 0);
    ASSERT_TRUE(Press("StartButton"));
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_EQ(session.LevelsStarted(), 1);
    Levels().PassLevel();
    tw.RunFor(1.5);  // the dialog opens a second after the win
    EXPECT_TRUE(ButtonCentre(tw.world(), "TripleButton"));
    EXPECT_FALSE(ButtonCentre(tw.world(), "NextButton")) << "the next button waits a second more";
    tw.RunFor(0.6);
    ASSERT_TRUE(Press("NextButton"));
    tw.RunFor(3);  // the interstitial (closed by itself when no player is there) and the way back
    EXPECT_EQ(Levels().LevelID().Value(), 3);
    EXPECT_EQ(State(), GameState::Ready);
    ASSERT_TRUE(Press("StartButton"));
    EXPECT_EQ(session.LevelsStarted(), 2);
}

// The game closed at each point after a win: whatever the player had not been given yet
// is stored, once. Closing before the dialog opens comes last: the game would be gone.
TEST_F(PlaySessionTest, ClosingAfterAWinKeepsTheNextLevelAndTheCoinsOnce) {
    const struct {
        const char* when;
        double after;    // seconds from the win to the close
        bool pressNext;  // the next button pressed before it
    } cases[] = {
        {"over the dialog", 1.6, false},
        {"after the next button", 2.2, true},
        {"before the dialog opens", 0.5, false},
    };
    Start(2);
    platform::MaxSdk::Instance().SetAutoClose(true);  // the player waits each advert out
    auto& coin = App::Instance().CurrencyModel().Coin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        if (State() == GameState::Ready) {
            ASSERT_TRUE(Press("StartButton"));
        }
        ASSERT_EQ(State(), GameState::Play);
        const int level = Levels().LevelID().Value(), before = coin.Value();
        Levels().PassLevel();
        tw.RunFor(c.after);
        if (c.pressNext) {
            ASSERT_TRUE(Press("NextButton"));
        }
        KeepProgressOnQuit();
        KeepProgressOnQuit();
        EXPECT_EQ(Levels().LevelID().Value(), level + 1);
        EXPECT_EQ(coin.Value(), before + 50) << "the win's coins, paid once";
        if (c.after < 1) break;
        tw.RunFor(1);
        if (!c.pressNext) {
            ASSERT_TRUE(Press("NextButton"));
        }
        tw.RunFor(4);
        // An interstitial on the way back, watched to its end, then the ready screen.
        for (int i = 0; i < 600 && platform::MaxSdk::Instance().IsShowingFullscreenAd(); ++i)
            tw.RunFor(0.1);
        ASSERT_FALSE(platform::MaxSdk::Instance().IsShowingFullscreenAd());
        tw.RunFor(2);
        EXPECT_EQ(State(), GameState::Ready);
        EXPECT_EQ(Levels().LevelID().Value(), level + 1) << "the level moved on once";
        EXPECT_EQ(coin.Value(), before + 50);
    }
}

TEST_F(PlaySessionTest, AFailedLevelIsRetriedFromTheFailDialog) {
    Start(2);
    ASSERT_TRUE(Press("StartButton"));
    Levels().FailLevel();
    tw.RunFor(1.5);
    ASSERT_TRUE(Press("RetryButton"));
    tw.RunFor(3);
    EXPECT_EQ(Levels().LevelID().Value(), 2);
    EXPECT_EQ(State(), GameState::Ready);
    EXPECT_EQ(ActorCount(), 3u);
}

}  // namespace
