// The windowed run's stand-in for the battle screens, on the fake clock: levels start
// at once, a result leads to the next level or the retry two seconds later, and a
// level that is not shipped yet is played from a shipped one.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "main/PlaySession.h"
#include "scenes/GameScenes.h"

namespace {

class PlaySessionTest : public ::testing::Test {
protected:
    void Start(int level) {
        RegisterGameContent(tw.world());
        Levels().LevelID().SetValue(level);
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;
        tw.RunFor(0.1);
    }
    LevelSystem& Levels() { return App::Instance().GetSystem<LevelSystem>(); }
    std::size_t ActorCount() { return App::Instance().GetSystem<ActorSystem>().NowLevelActors().size(); }
    GameState State() { return GameManager::Instance()->NowGameState(); }

    TestWorld tw;
    PlaySession session{tw.engine()};
};

TEST_F(PlaySessionTest, AWinLeadsToTheNextLevelWhichStartsAtOnce) {
    Start(1);
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_EQ(session.LevelsStarted(), 1);
    Levels().PassLevel();
    tw.RunFor(1.9);
    EXPECT_EQ(State(), GameState::Result) << "the result stays on screen for two seconds";
    tw.RunFor(0.25);
    EXPECT_EQ(Levels().LevelID().Value(), 2);
    EXPECT_EQ(State(), GameState::Play) << "level 2 would wait for a ready screen that does not exist yet";
    EXPECT_EQ(ActorCount(), 3u);
    EXPECT_EQ(session.LevelsStarted(), 2);
    EXPECT_LT(session.BattleSeconds(), 0.3);
}

TEST_F(PlaySessionTest, ALossRetriesTheSameLevel) {
    Start(2);
    EXPECT_EQ(State(), GameState::Play) << "a stored level above 1 starts without the ready screen";
    Levels().FailLevel();
    EXPECT_EQ(ActorCount(), 0u);
    tw.RunFor(2.2);
    EXPECT_EQ(Levels().LevelID().Value(), 2);
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_EQ(ActorCount(), 3u);
}

}  // namespace
