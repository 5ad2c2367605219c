// Whole battles through the game program's headless runner, driven by JSON fixtures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "app/App.h"
#include "app/AppModel.h"
#include "battle/ActorChild.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "engine/GameObject.h"
#include "features/PropSystem.h"
#include "main/HeadlessRunner.h"
#include "platform/MaxSdk.h"
#include "scenes/GameScenes.h"

namespace {

const std::string kFixtures = std::string(LINEHOLDS_FIXTURES) + "/battles/";

struct GameRun {
    int exitCode = -1;
    std::string out;
};

GameRun Game(const std::string& args) {
    GameRun r;
    FILE* p = popen((std::string(LINEHOLDS_GAME_BINARY) + " --headless " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

nlohmann::json Battle(const std::string& level, const std::string& extra = "") {
    GameRun r = Game("--level-file " + kFixtures + level + " " + extra);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return nlohmann::json::parse(r.out, nullptr, false);
}

const nlohmann::json* ActorIn(const nlohmann::json& report, int id) {
    for (auto& a : report["actors"]) {
        if (a["actorID"] == id) return &a;
    }
    return nullptr;
}

int CountEvents(const nlohmann::json& report, const std::string& type) {
    int n = 0;
    for (auto& e : report["events"]) n += e["type"] == type;
    return n;
}

TEST(HeadlessRunnerTest, PlayerWinsByDragsAndTheLevelMovesOn) {
    auto r = Battle("win_level.json", "--script " + kFixtures + "win_script.json");
    EXPECT_EQ(r["result"], "won");
    EXPECT_EQ(r["levelID"], 6) << "level 5 won: the next is 6";
    EXPECT_EQ(CountEvents(r, "line_laid"), 2);
    EXPECT_EQ(CountEvents(r, "capture"), 2);
    EXPECT_GT(r["events"][0]["at"].get<double>(), 0.5) << "a drag takes a few frames from its step time";
}

TEST(HeadlessRunnerTest, ComputerOpponentTakesTheOnlyPlayerBuilding) {
    auto r = Battle("loss_level.json");
    EXPECT_EQ(r["result"], "lost");
    EXPECT_EQ(r["levelID"], 6) << "a loss keeps the level";
    ASSERT_NE(ActorIn(r, 1), nullptr);
    EXPECT_EQ((*ActorIn(r, 1))["owner"], 2);
}

TEST(HeadlessRunnerTest, SwipeCutsThePlayersLine) {
    auto r = Battle("cut_level.json", "--script " + kFixtures + "cut_script.json --max-seconds 4");
    EXPECT_EQ(r["result"], "none");
    ASSERT_EQ(CountEvents(r, "line_broken"), 1);
    EXPECT_TRUE((*ActorIn(r, 1))["to"].empty());
}

TEST(HeadlessRunnerTest, TowerKillsPassingTroopsAndWeakensABuildingInRange) {
    auto r = Battle("tower_level.json", "--script " + kFixtures + "tower_script.json --max-seconds 8");
    EXPECT_EQ((*ActorIn(r, 2))["level"], 20) << "no troop reaches the far camp";
    EXPECT_LT((*ActorIn(r, 4))["level"].get<int>(), 12);
    EXPECT_EQ((*ActorIn(r, 4))["owner"], 0) << "towers never capture";
}

TEST(HeadlessRunnerTest, ComputerCampChoosesTheLowerScoredTargetFirst) {
    auto r = Battle("ai_level.json", "--max-seconds 3");
    ASSERT_GE(r["events"].size(), 2u);
    EXPECT_EQ(r["events"][0]["to"], 3) << "the neutral camp scores lower than the player's";
    EXPECT_EQ(r["events"][1]["to"], 2);
}

TEST(HeadlessRunnerTest, PropAndButtonStepsPressTheOnScreenButtons) {
    auto r = Battle("props_level.json", "--script " + kFixtures + "props_script.json --max-seconds 2.5");
    EXPECT_EQ(r["props"]["101"], 1) << "the bomb came from the stock";
    EXPECT_EQ((*ActorIn(r, 2))["level"], 0) << "and hit the opponent";
    EXPECT_EQ(r["coins"], 0);
    auto restarted = Battle("props_level.json", "--script " + kFixtures + "props_script.json --max-seconds 3.5");
    EXPECT_EQ((*ActorIn(restarted, 2))["level"], 30) << "the restart button reloaded the level";
}

TEST(HeadlessRunnerTest, SameInputsGiveAByteIdenticalReport) {
    const std::string args = "--level 3 --autoplay --seed 42 --max-seconds 60";
    const GameRun a = Game(args), b = Game(args);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"result\""), std::string::npos);
}

TEST(HeadlessRunnerTest, BadInputExitsWithTwoAndWritesNoReport) {
    TempDir dir;
    const std::string report = dir.Path() + "/report.json";
    const std::string cases[] = {
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures + "broken_script.json",
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures + "negative_time_script.json",
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures + "missing_actor_script.json",
        "--level-file " + kFixtures + "broken_script.json",
        "--no-such-flag",
    };
    for (auto& c : cases) {
        GameRun r = Game(c + " --report " + report);
        EXPECT_EQ(r.exitCode, 2) << c;
        EXPECT_FALSE(std::filesystem::exists(report)) << c;
    }
    // The error names the file and the step.
    FILE* p = popen((std::string(LINEHOLDS_GAME_BINARY) + " --headless --level-file " + kFixtures +
                     "win_level.json --script " + kFixtures + "negative_time_script.json 2>&1 >/dev/null").c_str(), "r");
    char buf[1024] = {};
    const std::size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    const std::string err(buf, n);
    EXPECT_NE(err.find("negative_time_script.json: step 0"), std::string::npos) << err;
}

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

// In one process too: nothing from a finished battle may leak into the next.
TEST(HeadlessRunnerTest, TheSameLevelSeedAndBotGiveTheSameReportInProcess) {
    const std::string first = PlayOnce(3);
    EXPECT_NE(first.find("\"events\":[{"), std::string::npos) << "the battle did something: " << first;
    EXPECT_EQ(PlayOnce(3), first);
}

// A script that buys the freeze with a video: the run goes on while the video shows
// (it closes by itself), but the battle behind it stands still.
TEST(HeadlessRunnerTest, TheBattleStandsStillBehindAVideo) {
    TestWorld tw;
    TempDir dir;
    const std::string script = dir.Path() + "/video.json";
    std::ofstream(script) << R"({"steps": [{"at": 0.2, "drag": [1, 3]}, {"at": 1.0, "prop": 103}]})";
    tw.engine().resources().SetOverride("Level/9", R"({"levelID": 9, "levelActorDatas": [
      {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 20, "actorPos": [0, -3, 0]},
      {"actorID": 2, "actorType": 0, "actorGroupType": 1, "level": 3, "actorPos": [-2.5, -3, 0]},
      {"actorID": 3, "actorType": 0, "actorGroupType": 0, "level": 40, "actorPos": [0, 3, 0]},
      {"actorID": 4, "actorType": 0, "actorGroupType": 2, "level": 20, "beginWaitTime": 100, "actorPos": [2.5, 3, 0]}
    ]})");
    tw.engine().resources().SetOverride("MaxSdkSettings", R"({"initSeconds": 0,
      "rewarded": {"fillRate": 1, "minLatency": 0, "maxLatency": 0}, "rewardedSeconds": 15})");
    RegisterGameContent(tw.world());
    App& app = App::Instance();
    app.GetSystem<PropSystem>().UseProp(103, 100);  // no freeze left and no coins: a video pays
    app.CurrencyModel().Coin.SetValue(0);
    HeadlessOptions options;
    options.level = 9;
    options.script = script;
    options.maxSeconds = 12;
    HeadlessRunner runner(tw.engine());
    std::string error;
    ASSERT_TRUE(runner.Prepare(options, error)) << error;
    std::optional<double> shownAt;
    std::string frozen;
    int frames = 0, changed = 0, paused = 0;
    runner.afterFrame = [&](double at) {
        std::string frame;
        auto& actors = app.GetSystem<ActorSystem>();
        for (GameActor* a : actors.NowLevelActors()) frame += std::to_string(a->ownActorData->level) + " ";
        for (ActorChild* c : actors.NowLevelActorChilds()) {
            frame += std::to_string(c->transform().Position().x) + "," + std::to_string(c->transform().Position().y) + " ";
        }
        const platform::MaxSdk* sdk = platform::MaxSdk::Existing();
        if (!sdk || !sdk->IsShowingFullscreenAd()) return;
        if (!shownAt) shownAt = at;
        // The pause comes a frame after the video, as the phone's does.
        if (++frames <= 2) {
            frozen = frame;
            return;
        }
        changed += frame != frozen;
        paused += tw.engine().Paused();
    };
    runner.Run();
    ASSERT_TRUE(shownAt.has_value()) << "the press showed a video";
    EXPECT_LT(*shownAt, 1.5) << "right after the press";
    EXPECT_GT(frames, 10 * 60) << "and it still shows when the run ends";
    EXPECT_EQ(paused, frames - 2) << "the game is paused behind it";
    EXPECT_NE(frozen.find(','), std::string::npos) << "troops were under way";
    EXPECT_EQ(changed, 0) << "nothing moved behind the video";
    EXPECT_EQ(runner.Report()["seconds"], 12) << "the run's own clock goes on";
    ASSERT_NE(platform::MaxSdk::Existing(), nullptr);
    EXPECT_TRUE(platform::MaxSdk::Existing()->IsShowingFullscreenAd());
}

}  // namespace
