#include "main/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <string>

#include "TestWorld.h"
#include "app/App.h"
#include "scenes/GameScenes.h"

namespace {

// The player against two computer opponents, with neutral camps, a tower and a tree.
const char* kLevel = R"({"levelID": 9, "levelActorDatas": [
  {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 20, "actorPos": [-3, -5, 0]},
  {"actorID": 2, "actorType": 2, "actorGroupType": 1, "level": 10, "actorPos": [0, -5, 0]},
  {"actorID": 3, "actorType": 0, "actorGroupType": 2, "level": 15, "beginWaitTime": 1, "actorPos": [-3, 5, 0]},
  {"actorID": 4, "actorType": 0, "actorGroupType": 3, "level": 12, "beginWaitTime": 2, "actorPos": [3, 4, 0]},
  {"actorID": 5, "actorType": 0, "actorGroupType": 0, "level": 6, "actorPos": [0, 0, 0]},
  {"actorID": 6, "actorType": 0, "actorGroupType": 0, "level": 4, "actorPos": [3, -2, 0]},
  {"actorID": 7, "actorType": 1, "actorGroupType": 0, "level": 5, "actorPos": [-2, 1, 0]},
  {"actorID": 8, "actorType": 20, "actorGroupType": 0, "level": 0, "actorPos": [1.5, 1, 0]}
]})";

std::string PlayOnce(std::uint32_t seed) {
    TestWorld tw;
    tw.engine().resources().SetOverride("Level/9", kLevel);
    RegisterGameContent(tw.world());
    App::Instance();
    HeadlessOptions options;
    options.level = 9;
    options.autoplay = true;
    options.seed = seed;
    options.maxSeconds = 120;
    HeadlessRunner runner(tw.engine());
    std::string error;
    EXPECT_TRUE(runner.Prepare(options, error)) << error;
    runner.Run();
    return runner.Report().dump();
}

TEST(HeadlessRunnerTest, TheSameLevelSeedAndBotGiveTheSameReport) {
    const std::string first = PlayOnce(3);
    EXPECT_NE(first.find("\"events\":[{"), std::string::npos) << "the battle did something: " << first;
    EXPECT_EQ(PlayOnce(3), first);
}

}  // namespace
