// Whole battles through the game program's headless runner, driven by JSON fixtures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "app/App.h"
#include "main/HeadlessRunner.h"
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

// Input at the edges: every number that comes in is checked for range where it comes
// in, and a run with one out of range exits with 2 before it begins, with one line
// that names the file or flag and the field.
TEST(HeadlessRunnerTest, ValuesOutOfRangeExitWithTwoNamingTheSourceAndTheField) {
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = dir.Path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    const std::string level = kFixtures + "win_level.json";
    auto levelWith = [&](const std::string& name, const std::string& actor) {
        return write(name, R"({"levelID": 5, "levelActorDatas": [
            {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 20, "actorPos": [0, -3, 0]},
            )" + actor + "]}");
    };
    auto script = [&](const std::string& name, const std::string& step) {
        return write(name, R"({"steps": [)" + step + "]}");
    };
    struct Case {
        std::string args;
        std::string names;     // the source, named exactly once
        const char* mentions;  // the field and what is wrong
    };
    const std::string power = levelWith("power.json", R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": 80, "actorPos": [1, 1, 0]})");
    const std::string id = levelWith("id.json", R"({"actorID": 8589934593, "actorType": 0, "actorGroupType": 0, "level": 8, "actorPos": [1, 1, 0]})");
    const std::string pos = levelWith("pos.json", R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": 8, "actorPos": [1, -1e9, 0]})");
    const std::string wait = levelWith("wait.json", R"({"actorID": 2, "actorType": 0, "actorGroupType": 2, "level": 8, "beginWaitTime": -3, "actorPos": [1, 1, 0]})");
    const std::string kind = levelWith("kind.json", R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": "x", "actorPos": [1, 1, 0]})");
    const Case cases[] = {
        {"--level-file " + power, power, "actor 2 (#1): field 'level': power 80 is above its levelMax 64"},
        {"--level-file " + id, id, "field 'actorID': 8589934593 does not fit"},
        {"--level-file " + pos, pos, "field 'actorPos'"},
        {"--level-file " + wait, wait, "field 'beginWaitTime': -3 s is outside"},
        {"--level-file " + kind, kind, "actor 2 (#1): field 'level': expected an integer"},
        {"--level-file " + level + " --script " + script("drag.json", R"({"at": 1, "drag": [1, 4294967297]})"),
         dir.Path() + "/drag.json", "step 0: \"drag\" needs [fromActorID, toActorID]"},
        {"--level-file " + level + " --script " + script("button.json", R"({"at": 1, "button": "Startbutton"})"),
         dir.Path() + "/button.json", "step 0: \"button\" \"Startbutton\" is not a button; the buttons are StartButton"},
        {"--level-file " + level + " --script " + script("prop.json", R"({"at": 1, "prop": 104})"),
         dir.Path() + "/prop.json", "step 0: \"prop\" 104 is not a prop id"},
        {"--level-file " + level + " --script " + script("swipe.json", R"({"at": 1, "swipe": [[0, 0], [1e30, 0]]})"),
         dir.Path() + "/swipe.json", "step 0: \"swipe\" needs"},
        {"--level-file " + level + " --fps nan", "--fps", "nan"},
        {"--level-file " + level + " --fps inf", "--fps", "from 1 to 1000"},
        {"--level-file " + level + " --fps 0", "--fps", "from 1 to 1000"},
        {"--level-file " + level + " --max-seconds nan", "--max-seconds", "nan"},
        {"--level-file " + level + " --max-seconds -inf", "--max-seconds", "above 0"},
        {"--level-file " + level + " --max-seconds 0", "--max-seconds", "above 0"},
        {"--level-file " + level + " --max-seconds -5", "--max-seconds", "above 0"},
    };
    const std::string report = dir.Path() + "/report.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        FILE* p = popen((std::string(LINEHOLDS_GAME_BINARY) + " --headless " + c.args + " --report " + report + " 2>&1").c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << out;
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_NE(out.find(c.mentions), std::string::npos) << out;
        std::size_t named = 0;
        for (std::size_t at = out.find(c.names); at != std::string::npos; at = out.find(c.names, at + 1)) ++named;
        EXPECT_EQ(named, 1u) << "named once: " << out;
    }
}

// A stalemate must not grow the report for ever: past the cap one marker says how
// much was left out.
TEST(HeadlessRunnerTest, TheEventListStopsAtItsCapWithAMarker) {
    TestWorld tw;
    std::ifstream in(kFixtures + "win_level.json");
    tw.engine().resources().SetOverride("Level/5", std::string(std::istreambuf_iterator<char>(in), {}));
    RegisterGameContent(tw.world());
    App::Instance();
    HeadlessOptions options;
    options.level = 5;
    options.script = kFixtures + "win_script.json";
    options.maxEvents = 2;
    HeadlessRunner runner(tw.engine());
    std::string error;
    ASSERT_TRUE(runner.Prepare(options, error)) << error;
    runner.Run();
    const auto report = runner.Report();
    ASSERT_EQ(report["result"], "won");
    const auto& events = report["events"];
    ASSERT_EQ(events.size(), 3u) << report.dump(1);
    EXPECT_EQ(events[0]["type"], "line_laid");
    EXPECT_EQ(events[2]["type"], "events_cut");
    EXPECT_GE(events[2]["dropped"].get<int>(), 2) << "two captures at least were left out";
    EXPECT_GE(events[2]["at"].get<double>(), events[1]["at"].get<double>());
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

}  // namespace
