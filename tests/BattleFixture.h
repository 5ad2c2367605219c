#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestLevel.h"
#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"

// The whole game's scenes and templates in `world`, as the program registers them, for
// tests that build their own world.
void RegisterWholeGame(engine::World& world);

// The "Game" scene on the fake clock with a level made of the given actors. The
// fixture puts the whole game together as the program does, but its header shows
// only the battle and below, so a suite using it sees no layer above its own.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Loads the actors as level `levelID` through the normal flow and starts the battle.
    void Play(const std::vector<ActorSpec>& actors, int levelID = 1);
    GameFightActor* Actor(int id) const;
    LineModelPtr Lay(int from, int to);
    ActorSystem& Actors() { return App::Instance().GetSystem<ActorSystem>(); }
    LineSystem& Lines() { return App::Instance().GetSystem<LineSystem>(); }
    LevelSystem& Levels() { return App::Instance().GetSystem<LevelSystem>(); }
    void RunFor(double seconds) { tw.RunFor(seconds, 1.0 / 60.0); }

    TestWorld tw;
};
