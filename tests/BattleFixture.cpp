/*
 * Drives a battle test through the game's own start: SetUp registers the content, Play loads a
 * generated level and starts it, and Actor and Lay then work on the running systems.
 */
#include "BattleFixture.h"

#include "engine/GameObject.h"
#include "scenes/GameScenes.h"

void RegisterWholeGame(engine::World& world) {
    RegisterGameContent(world);
}

void BattleTest::SetUp() {
    RegisterWholeGame(tw.world());
}

void BattleTest::Play(const std::vector<ActorSpec>& actors, int levelID) {
    // Must precede the scene load, because GameManager reads the level when it starts.
    tw.engine().resources().SetOverride("Level/" + std::to_string(levelID),
                                        LevelJson(levelID, actors));
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(levelID);
    tw.world().LoadSceneNow("Game");
    tw.Step();  // GameManager starts: loads the level (and starts level 1 at once)
    // Level 1 is already running by now and must not be started twice.
    if (GameManager::Instance()->NowGameState() == GameState::Ready)
        GameManager::Instance()->StartGame();
}

// Null when the actor found is not a GameFightActor.
GameFightActor* BattleTest::Actor(int id) const {
    return dynamic_cast<GameFightActor*>(
        App::Instance().GetSystem<ActorSystem>().FindActorByID(id));
}

LineModelPtr BattleTest::Lay(int from, int to) {
    auto line = std::make_shared<LineModel>(Actor(from), Actor(to));
    Lines().AddLine(line);
    return line;
}
