// Whole battles through the game program's headless runner, driven by JSON fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestProcess.h"
#include "TestWorld.h"
#include "app/App.h"
#include "app/AppModel.h"
#include "battle/ActorChild.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "features/FlyChestAnimDialog.h"
#include "features/PropSystem.h"
#include "framework/Dialog.h"
#include "main/HeadlessRunner.h"
#include "platform/MaxSdk.h"
#include "scenes/GameScenes.h"

namespace {

// Checks the headless mode in two ways. The first group of tests starts the built program as a
// child process and judges its exit code, its output and the JSON report it prints. The second
// drives HeadlessRunner inside the test process, where a TestWorld gives access to the clock, the
// resources and the live objects. In-process runs keep one order: create the world, register the
// content, create the App, fill the options, call Prepare, then Run, then Report. The tests then
// look up actors, stocks and timed events in the report.
const std::string kFixtures = std::string(LINEHOLDS_FIXTURES) + "/battles/";

// A headless run's report; its log lines are dropped.
ProgramRun Game(const std::string& args) {
    return RunProgram(LINEHOLDS_GAME_BINARY, "--headless " + args, ErrorOutput::Dropped);
}

// A wrong exit code is recorded as a failure but does not stop the function. Parsing runs with
// exceptions off, so output that is not JSON gives a discarded value here instead of a throw.
nlohmann::json Battle(const std::string& level, const std::string& extra = "") {
    ProgramRun r = Game("--level-file " + kFixtures + level + " " + extra);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// The result points into the report passed in, so that report must outlive the pointer and stay
// unchanged. An id that is not in the list gives null.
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

// The events of these types, in report order (guide steps and chests leave the battle's own).
nlohmann::json EventsOf(const nlohmann::json& report, std::initializer_list<const char*> types) {
    // Starting from an explicit array keeps the result an array even when nothing matches.
    nlohmann::json out = nlohmann::json::array();
    for (auto& e : report["events"]) {
        // The outer loop runs over the events, so the order in which the types are listed has no
        // effect. A type listed twice would add its events twice.
        for (const char* t : types) {
            if (e["type"] == t) out.push_back(e);
        }
    }
    return out;
}

TEST(HeadlessRunnerTest, PlayerWinsByDragsAndTheLevelMovesOn) {
    auto r = Battle("win_level.json", "--script " + kFixtures + "win_script.json");
    EXPECT_EQ(r["result"], "won");
    EXPECT_EQ(r["levelID"], 6) << "level 5 won: the next is 6";
    EXPECT_EQ(CountEvents(r, "line_laid"), 2);
    EXPECT_EQ(CountEvents(r, "capture"), 2);
    EXPECT_GT(EventsOf(r, {"line_laid"})[0]["at"].get<double>(), 0.5)
        << "a drag takes a few frames from its step time";
}

TEST(HeadlessRunnerTest, ComputerOpponentTakesTheOnlyPlayerBuilding) {
    auto r = Battle("loss_level.json");
    EXPECT_EQ(r["result"], "lost");
    EXPECT_EQ(r["levelID"], 6) << "a loss keeps the level";
    // The lookup can return null, so this stops the test before the next line dereferences it.
    ASSERT_NE(ActorIn(r, 1), nullptr);
    EXPECT_EQ((*ActorIn(r, 1))["owner"], 2);
}

// The pause button and the pause menu's continue are script buttons: the battle stands
// still between them while the run's clock goes on, so the loss comes that much later.
TEST(HeadlessRunnerTest, PauseAndResumeButtonsHoldTheBattleBetweenThem) {
    TempDir dir;
    const std::string script = dir.Path() + "/pause.json";
    // The stream is a temporary that closes at the end of the statement, so the steps are on disk
    // before the program reads them.
    std::ofstream(script) << R"({"steps": [{"at": 1.0, "button": "PauseButton"},
                                           {"at": 4.0, "button": "ResumeButton"}]})";
    // Both runs use the same level and default options, so the script's two button steps are the
    // only difference between them.
    auto plain = Battle("loss_level.json");
    auto paused = Battle("loss_level.json", "--script " + script);
    ASSERT_EQ(plain["result"], "lost");
    ASSERT_EQ(paused["result"], "lost");
    // Pausing adds its own length to the run: a loss at T seconds in the plain run should come
    // near T + 3 in the paused one, since 4.0 - 1.0 = 3.0. The tolerance of 0.2 s leaves room for
    // the few frames a press takes.
    const double held = paused["seconds"].get<double>() - plain["seconds"].get<double>();
    EXPECT_NEAR(held, 3.0, 0.2) << "paused from the press at 1 s to the press at 4 s";
    auto captures = EventsOf(paused, {"capture"});
    ASSERT_FALSE(captures.empty());
    // The first capture has to fall after the resume, which shows that the battle was really held
    // and not just ended later.
    EXPECT_GT(captures[0]["at"].get<double>(), 4.0);
}

TEST(HeadlessRunnerTest, SwipeCutsThePlayersLine) {
    // The limit of 4 s ends the run while the battle is still undecided, which is why the result
    // is "none" and not a win or a loss.
    auto r = Battle("cut_level.json", "--script " + kFixtures + "cut_script.json --max-seconds 4");
    EXPECT_EQ(r["result"], "none");
    ASSERT_EQ(CountEvents(r, "line_broken"), 1);
    // A broken line must also leave the sender's target list, not only show up as an event.
    EXPECT_TRUE((*ActorIn(r, 1))["to"].empty());
}

TEST(HeadlessRunnerTest, TowerKillsPassingTroopsAndWeakensABuildingInRange) {
    auto r =
        Battle("tower_level.json", "--script " + kFixtures + "tower_script.json --max-seconds 8");
    EXPECT_EQ((*ActorIn(r, 2))["level"], 20) << "no troop reaches the far camp";
    EXPECT_LT((*ActorIn(r, 4))["level"].get<int>(), 12);
    EXPECT_EQ((*ActorIn(r, 4))["owner"], 0) << "towers never capture";
}

TEST(HeadlessRunnerTest, ComputerCampChoosesTheLowerScoredTargetFirst) {
    auto r = Battle("ai_level.json", "--max-seconds 3");
    // Breaks and captures are kept along with the lines, so one that came between the two choices
    // would take index 1 and be compared in place of the second line.
    const auto lines = EventsOf(r, {"line_laid", "line_broken", "capture"});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["to"], 3) << "the neutral camp scores lower than the player's";
    EXPECT_EQ(lines[1]["to"], 2);
}

TEST(HeadlessRunnerTest, PropAndButtonStepsPressTheOnScreenButtons) {
    auto r =
        Battle("props_level.json", "--script " + kFixtures + "props_script.json --max-seconds 2.5");
    // Object keys in JSON are strings, so the prop id is looked up as "101" and not as a number.
    EXPECT_EQ(r["props"]["101"], 1) << "the bomb came from the stock";
    EXPECT_EQ((*ActorIn(r, 2))["level"], 0) << "and hit the opponent";
    EXPECT_EQ(r["coins"], 0);
    // The same script runs again with one more second. At 2.5 s the opponent's camp still shows
    // the bomb's effect, level 0; by 3.5 s the restart has put it back to 30. The two limits
    // therefore have to stay on either side of the restart.
    auto restarted =
        Battle("props_level.json", "--script " + kFixtures + "props_script.json --max-seconds 3.5");
    EXPECT_EQ((*ActorIn(restarted, 2))["level"], 30) << "the restart button reloaded the level";
}

TEST(HeadlessRunnerTest, SameInputsGiveAByteIdenticalReport) {
    const std::string args = "--level 3 --autoplay --seed 42 --max-seconds 60";
    const ProgramRun a = Game(args), b = Game(args);
    ASSERT_EQ(a.exitCode, 0);
    // The raw text is compared, not parsed JSON, so key order and number formatting have to match
    // as well.
    EXPECT_EQ(a.out, b.out);
    // Two empty outputs would also be equal; this makes sure a report was written at all.
    EXPECT_NE(a.out.find("\"result\""), std::string::npos);
}

TEST(HeadlessRunnerTest, BadInputExitsWithTwoAndWritesNoReport) {
    TempDir dir;
    const std::string report = dir.Path() + "/report.json";
    // The cases cover three bad scripts, a script file given as a level, and an unknown flag. They
    // share one report path in a fresh directory, so a file left by one case would make the later
    // ones fail too.
    const std::string cases[] = {
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures + "broken_script.json",
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures +
            "negative_time_script.json",
        "--level-file " + kFixtures + "win_level.json --script " + kFixtures +
            "missing_actor_script.json",
        "--level-file " + kFixtures + "broken_script.json",
        "--no-such-flag",
    };
    for (auto& c : cases) {
        ProgramRun r = Game(c + " --report " + report);
        EXPECT_EQ(r.exitCode, 2) << c;
        EXPECT_FALSE(std::filesystem::exists(report)) << c;
    }
    // The error names the file and the step.
    const std::string err =
        RunProgram(LINEHOLDS_GAME_BINARY,
                   "--headless --level-file " + kFixtures + "win_level.json --script " + kFixtures +
                       "negative_time_script.json",
                   ErrorOutput::Only)
            .out;
    // Only the error output was captured for this run, so a match cannot come from normal output.
    // Steps are counted from 0.
    EXPECT_NE(err.find("negative_time_script.json: step 0"), std::string::npos) << err;
}

TEST(HeadlessRunnerTest, ReportsTellWhenGuideStepsShowAndHowTheyEnd) {
    auto r = Battle("guide_level.json", "--script " + kFixtures + "guide_script.json");
    ASSERT_EQ(r["result"], "won");
    const auto steps = EventsOf(r, {"guide_step"});
    ASSERT_EQ(steps.size(), 2u) << r["events"];
    EXPECT_EQ(steps[0]["id"], 11);
    EXPECT_EQ(steps[0]["at"], 0);
    EXPECT_EQ(steps[0]["endedBy"], "finish") << "the first line ends the first step";
    // The times are compared exactly: the first step has to end at the very time the report gives
    // for the first line, and the second step has to begin at that same time, with no gap.
    EXPECT_EQ(steps[0]["ended"], EventsOf(r, {"line_laid"})[0]["at"]);
    EXPECT_EQ(steps[1]["id"], 12);
    EXPECT_EQ(steps[1]["at"], steps[0]["ended"]);
    EXPECT_EQ(steps[1]["endedBy"], "reset");
    EXPECT_EQ(steps[1]["ended"], r["seconds"]) << "hidden by the win";
}

TEST(HeadlessRunnerTest, ChestStepsTapTheFlyingChestAndItsDialogButtons) {
    auto r =
        Battle("chest_level.json", "--script " + kFixtures + "chest_script.json --max-seconds 67");
    const auto chest = EventsOf(r, {"chest_shown", "chest_tapped", "chest_opened"});
    ASSERT_EQ(chest.size(), 3u) << r["events"];
    EXPECT_EQ(chest[0]["type"], "chest_shown");
    // 61 is the minute of 60 s plus a wait of 1 s. The run's limit of 67 s leaves about six
    // seconds for the tap and the dialog button that follow.
    EXPECT_NEAR(chest[0]["at"].get<double>(), 61.0, 0.1)
        << "a minute and the chest's wait after this battle began";
    EXPECT_EQ(chest[1]["type"], "chest_tapped");
    EXPECT_EQ(chest[2]["type"], "chest_opened");
    EXPECT_EQ(chest[2]["set"], 1);
    EXPECT_EQ(chest[2]["video"], false) << "the first chest is free";
    EXPECT_EQ(chest[2]["rewards"],
              nlohmann::json::parse(R"([{"goods": 1, "count": 100}, {"goods": 101, "count": 1}])"));
    // The reward of 100 for goods 1 shows up as coins, and the reward of one 101 is already
    // counted in the stock of 3.
    EXPECT_EQ(r["coins"], 100) << "the rewards are in the report's stocks";
    EXPECT_EQ(r["props"]["101"], 3);
}

TEST(HeadlessRunnerTest, BadTapAndChestStepsExitWithTwoAndNameTheStep) {
    TempDir dir;
    // The cases pair a script with the message it must cause. The fourth has a valid first step,
    // so its "step 1" proves that the index belongs to the bad step and is not fixed at 0.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"steps": [{"at": 1, "tap": [0, 9]}]})", "step 0: \"tap\" at [0, 9] is off the map"},
        {R"({"steps": [{"at": 1, "tap": [-6.5, 0]}]})",
         "step 0: \"tap\" at [-6.5, 0] is off the map"},
        {R"({"steps": [{"at": 1, "tap": 3}]})", "step 0: \"tap\" needs [x, y]"},
        {R"({"steps": [{"at": 1, "drag": [1, 2]}, {"at": 2, "chest": false}]})",
         "step 1: \"chest\" needs true"},
        {R"({"steps": [{"at": 1, "chest": "yes"}]})", "step 0: \"chest\" needs true"},
    };
    for (auto [script, message] : cases) {
        // The same file is overwritten on each pass, and the temporary stream closes it before the
        // program starts.
        const std::string file = dir.Path() + "/script.json";
        std::ofstream(file) << script;
        std::string error;
        // The script is checked twice: parsed here in the test process for the exact message, then
        // given to the whole program for its exit code. The name passed in is only the label that
        // the message begins with.
        EXPECT_FALSE(ParseScript(script, "script.json", error)) << script;
        EXPECT_NE(error.find(std::string("script.json: ") + message), std::string::npos) << error;
        ProgramRun run = Game("--level-file " + kFixtures + "win_level.json --script " + file);
        EXPECT_EQ(run.exitCode, 2) << script;
        EXPECT_TRUE(run.out.empty()) << "no report";
    }
}

// A value nested far deeper than any script needs is refused like any other bad value,
// and the message names its kind instead of printing it (which once overflowed the stack).
TEST(HeadlessRunnerTest, DeeplyNestedValuesAreRefusedWithoutPrintingThem) {
    // This makes 200,000 opening and 200,000 closing brackets, a balanced list 200,000 levels
    // deep. It is well formed, so the refusal has to come from its being the wrong kind of value
    // and not from a syntax error.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The deep list is tried as the value itself and, for "prop", inside an object. The kind named
    // in the message is that of the outer value, so the second case expects "an object" and not "a
    // list".
    const std::pair<std::string, const char*> cases[] = {
        {R"({"steps": [{"at": 1, "button": )" + deep + "}]}",
         "step 0: \"button\" (a list) is not a button"},
        {R"({"steps": [{"at": 1, "prop": {"a": )" + deep + "}}]}",
         "step 0: \"prop\" (an object) is not a prop id"},
        {R"({"steps": [{"at": 1, "swipe": )" + deep + "}]}", "step 0: \"swipe\" needs"},
    };
    for (const auto& [script, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(script, "script.json", error));
        EXPECT_NE(error.find(std::string("script.json: ") + message), std::string::npos) << error;
        // The value alone is 400,000 characters long, so a message under 400 cannot contain it.
        EXPECT_LT(error.size(), 400u);
    }
}

// A battle of the chest level in this process, after the program has run for a while.
struct ChestRun {
    nlohmann::ordered_json report;
    // Set only if a chest dialog exists in the frame picked around 62 s; otherwise it keeps its
    // initial value.
    engine::Vec2 chestAt62;  // map position of the chest's middle at 62 s
};
// Plays the level in a fresh world, with the given script or, for an empty string, with none. The
// temporary directory lives until the function returns, so the script file is there for the whole
// run.
ChestRun PlayChestLevel(const std::string& script) {
    TestWorld tw;
    RegisterGameContent(tw.world());
    App::Instance();
    tw.clock().Advance(45);  // the program started well before this battle
    TempDir dir;
    HeadlessOptions options;
    options.levelFile = kFixtures + "chest_level.json";
    // The fixed seed makes two calls play alike until their scripts differ. That is why a position
    // read in one run can be used for a tap in the next.
    options.seed = 5;
    // The chest shows at about 61 s and is tapped at 62, so 64 s covers both.
    options.maxSeconds = 64;
    if (!script.empty()) {
        options.script = dir.Path() + "/script.json";
        std::ofstream(options.script) << script;
    }
    HeadlessRunner runner(tw.engine());
    std::string error;
    // An ASSERT macro returns from its function without a value and so cannot be used in one that
    // returns a result; a failure here is recorded and the run goes on.
    EXPECT_TRUE(runner.Prepare(options, error)) << error;
    ChestRun result;
    // The callback must be set before Run. It holds references to locals of this function, which
    // all outlive the run.
    runner.afterFrame = [&](double t) {
        // The window is half of 1/60 s, about 0.0083 s, on either side of 62. At 60 frames a
        // second that picks the frame nearest to 62 s.
        if (std::abs(t - 62.0) > 0.5 / 60) return;
        for (auto* d : tw.world().FindObjectsOfType<FlyChestAnimDialog>()) {
            const engine::Rect r = d->flyChestObj->WorldRect();
            // The chest belongs to the UI while a tap step takes map coordinates, so its middle
            // goes from canvas to screen pixel and then through the main camera to the map.
            const engine::Vec2 pixel = d->flyChestObj->GetCanvas()->CanvasToScreen(r.Center());
            result.chestAt62 = engine::Camera::Main()->ScreenToWorld(pixel, tw.engine().screen());
        }
    };
    runner.Run();
    result.report = runner.Report();
    return result;
}

// Uses two runs: the first, without a script, measures where the chest is at 62 s, and the second
// taps that very spot at that time. The clock was moved on by 45 s before the battle, so a minute
// counted from the program's start would show the chest about 45 s too early.
TEST(HeadlessRunnerTest, ATapAtTheChestsMapPositionTapsItAndTheMinuteCountsFromTheBattlesStart) {
    const ChestRun first = PlayChestLevel("");
    ASSERT_FALSE(first.report["events"].empty());
    int shown = 0;
    for (const auto& e : first.report["events"]) {
        if (e["type"] != "chest_shown") continue;
        ++shown;
        EXPECT_NEAR(e["at"].get<double>(), 61.0, 0.1) << "45 s before the battle do not count";
    }
    EXPECT_EQ(shown, 1);
    const engine::Vec2 at = first.chestAt62;
    const std::string tap = "{\"steps\": [{\"at\": 62, \"tap\": [" + std::to_string(at.x) + ", " +
                            std::to_string(at.y) + "]}]}";
    const ChestRun tapped = PlayChestLevel(tap);
    bool hit = false;
    for (const auto& e : tapped.report["events"]) hit = hit || e["type"] == "chest_tapped";
    EXPECT_TRUE(hit) << tap << "\n" << tapped.report["events"];
}

// Input at the edges: every number that comes in is checked for range where it comes
// in, and a run with one out of range exits with 2 before it begins, with one line
// that names the file or flag and the field.
TEST(HeadlessRunnerTest, ValuesOutOfRangeExitWithTwoNamingTheSourceAndTheField) {
    TempDir dir;
    // Returns the full path so that it can serve both as an argument and as the source name
    // expected in the message.
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = dir.Path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    const std::string level = kFixtures + "win_level.json";
    // The level holds a valid camp for the player with id 1, followed by the actor under test.
    // That actor has index 1, hence "actor 2 (#1)" in the expected messages: its id and then its
    // place counted from 0.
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
    const std::string power = levelWith(
        "power.json",
        R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": 80, "actorPos": [1, 1, 0]})");
    // 8589934593 is 2 × 4294967296 + 1. Cut down to 32 bits it would become 1, which looks like a
    // valid id, so the value has to be refused before it is narrowed.
    const std::string id = levelWith(
        "id.json",
        R"({"actorID": 8589934593, "actorType": 0, "actorGroupType": 0, "level": 8, "actorPos": [1, 1, 0]})");
    const std::string pos = levelWith(
        "pos.json",
        R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": 8, "actorPos": [1, -1e9, 0]})");
    const std::string wait = levelWith(
        "wait.json",
        R"({"actorID": 2, "actorType": 0, "actorGroupType": 2, "level": 8, "beginWaitTime": -3, "actorPos": [1, 1, 0]})");
    const std::string kind = levelWith(
        "kind.json",
        R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": "x", "actorPos": [1, 1, 0]})");
    // The drag target 4294967297 is 4294967296 + 1 and would likewise shrink to 1. Both nan and
    // inf are tried because they read as numbers yet fit no range, and nan fails ordinary
    // comparisons.
    const Case cases[] = {
        {"--level-file " + power, power,
         "actor 2 (#1): field 'level': power 80 is above its levelMax 64"},
        {"--level-file " + id, id, "field 'actorID': 8589934593 does not fit"},
        {"--level-file " + pos, pos, "field 'actorPos'"},
        {"--level-file " + wait, wait, "field 'beginWaitTime': -3 s is outside"},
        {"--level-file " + kind, kind, "actor 2 (#1): field 'level': expected an integer"},
        {"--level-file " + level + " --script " +
             script("drag.json", R"({"at": 1, "drag": [1, 4294967297]})"),
         dir.Path() + "/drag.json", "step 0: \"drag\" needs [fromActorID, toActorID]"},
        {"--level-file " + level + " --script " +
             script("button.json", R"({"at": 1, "button": "Startbutton"})"),
         dir.Path() + "/button.json",
         "step 0: \"button\" \"Startbutton\" is not a button; the buttons are StartButton"},
        {"--level-file " + level + " --script " + script("prop.json", R"({"at": 1, "prop": 104})"),
         dir.Path() + "/prop.json", "step 0: \"prop\" 104 is not a prop id"},
        {"--level-file " + level + " --script " +
             script("swipe.json", R"({"at": 1, "swipe": [[0, 0], [1e30, 0]]})"),
         dir.Path() + "/swipe.json", "step 0: \"swipe\" needs"},
        {"--level-file " + level + " --fps nan", "--fps", "nan"},
        {"--level-file " + level + " --fps inf", "--fps", "from 1 to 1000"},
        {"--level-file " + level + " --fps 0", "--fps", "from 1 to 1000"},
        {"--level-file " + level + " --max-seconds nan", "--max-seconds", "nan"},
        {"--level-file " + level + " --max-seconds -inf", "--max-seconds", "above 0"},
        {"--level-file " + level + " --max-seconds 0", "--max-seconds", "above 0"},
        {"--level-file " + level + " --max-seconds -5", "--max-seconds", "above 0"},
        {"--level-file " + level + " --record " + dir.Path() + "/r.json", "--record", "window"},
    };
    const std::string report = dir.Path() + "/report.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The command joins the error output to the normal output, so the count of the source name
        // below covers both streams.
        FILE* p = popen((std::string(LINEHOLDS_GAME_BINARY) + " --headless " + c.args +
                         " --report " + report + " 2>&1")
                            .c_str(),
                        "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // Closing the pipe waits for the child and gives its wait status, which has to be unpacked
        // to get the exit code.
        const int status = pclose(p);
        // A child ended by a signal has no exit code; it counts as -1 here, so a crash cannot pass
        // for a proper refusal.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << out;
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_NE(out.find(c.mentions), std::string::npos) << out;
        std::size_t named = 0;
        // The search resumes one character after each match and so finds every occurrence. Exactly
        // one is allowed, so a message that repeats its file or flag fails.
        for (std::size_t at = out.find(c.names); at != std::string::npos;
             at = out.find(c.names, at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << "named once: " << out;
    }
}

// A stalemate must not grow the report for ever: past the cap one marker says how
// much was left out.
TEST(HeadlessRunnerTest, TheEventListStopsAtItsCapWithAMarker) {
    TestWorld tw;
    std::ifstream in(kFixtures + "win_level.json");
    // The fixture is served under the resource name of level 11, so the run loads it by number.
    // The override must be in place before Prepare.
    tw.engine().resources().SetOverride("Level/11",
                                        std::string(std::istreambuf_iterator<char>(in), {}));
    RegisterGameContent(tw.world());
    App::Instance();
    HeadlessOptions options;
    options.level = 11;  // no guide step
    options.script = kFixtures + "win_script.json";
    // With a cap of 2 the list should end up with three entries: two real events and the marker.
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
    // This level and script give two lines and two captures in the first test, four events in all.
    // Two are kept, so at least 4 - 2 = 2 are dropped.
    EXPECT_GE(events[2]["dropped"].get<int>(), 2) << "two captures at least were left out";
    // The marker may not carry an earlier time than the last event kept, so the list stays in time
    // order.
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

// Builds a new world on each call and returns the whole report as text, so that two runs can be
// compared by string equality. The level number in the options has to match the resource name
// overridden here.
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
    // Two reports without events could also be equal, so the first is checked for at least one
    // event before the comparison means anything.
    EXPECT_NE(first.find("\"events\":[{"), std::string::npos)
        << "the battle did something: " << first;
    EXPECT_EQ(PlayOnce(3), first);
}

// A script that buys the freeze with a video: the run goes on while the video shows
// (it closes by itself), but the battle behind it stands still, and a drag made on the
// video's cover never reaches it.
TEST(HeadlessRunnerTest, TheBattleStandsStillBehindAVideo) {
    TestWorld tw;
    TempDir dir;
    const std::string script = dir.Path() + "/video.json";
    // The drag at 0.2 s sends troops out before the video, the prop press at 1.0 s opens it, and
    // the drag at 3.0 s falls while it shows.
    std::ofstream(script) << R"({"steps": [{"at": 0.2, "drag": [1, 3]}, {"at": 1.0, "prop": 103},
                        {"at": 3.0, "drag": [2, 3]}]})";
    // The opponent's wait of 100 s is far longer than the run of 12 s, so the lines in the report
    // come from the player's drags alone.
    tw.engine().resources().SetOverride("Level/9", R"({"levelID": 9, "levelActorDatas": [
      {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 20, "actorPos": [0, -3, 0]},
      {"actorID": 2, "actorType": 0, "actorGroupType": 1, "level": 3, "actorPos": [-2.5, -3, 0]},
      {"actorID": 3, "actorType": 0, "actorGroupType": 0, "level": 40, "actorPos": [0, 3, 0]},
      {"actorID": 4, "actorType": 0, "actorGroupType": 2, "level": 20, "beginWaitTime": 100, "actorPos": [2.5, 3, 0]}
    ]})");
    // A video of 15 s opened just after 1 s would close at about 16 s, past the run's limit of 12
    // s, so it is still showing when the run ends.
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
        // The snapshot is text: the levels of the buildings, then the positions of the troops. Any
        // change of level, movement, arrival or new troop makes it differ from an earlier one.
        for (GameActor* a : actors.NowLevelActors())
            frame += std::to_string(a->ownActorData->level) + " ";
        for (ActorChild* c : actors.NowLevelActorChilds()) {
            frame += std::to_string(c->transform().Position().x) + "," +
                     std::to_string(c->transform().Position().y) + " ";
        }
        const platform::MaxSdk* sdk = platform::MaxSdk::Existing();
        // Frames before the video are ignored, and the ad object may not exist yet, so null is
        // checked first.
        if (!sdk || !sdk->IsShowingFullscreenAd()) return;
        if (!shownAt) shownAt = at;
        // The pause comes a frame after the video, as the phone's does.
        if (++frames <= 2) {
            // The first video frame stores a snapshot and the second replaces it, so later frames
            // are compared with the second, when the pause has taken hold.
            frozen = frame;
            return;
        }
        // The comparison adds 1 for each frame that differs from the stored one, so a single
        // moving troop would leave the count above 0.
        changed += frame != frozen;
        paused += tw.engine().Paused();
    };
    runner.Run();
    ASSERT_TRUE(shownAt.has_value()) << "the press showed a video";
    EXPECT_LT(*shownAt, 1.5) << "right after the press";
    // From just after 1 s to 12 s is nearly 11 s, or about 650 frames at 60 a second; the bound of
    // 600 leaves some room.
    EXPECT_GT(frames, 10 * 60) << "and it still shows when the run ends";
    // The first two video frames return before the pause is counted, hence the 2 taken off.
    EXPECT_EQ(paused, frames - 2) << "the game is paused behind it";
    // Only troop positions write a comma into the snapshot. Without this check, an empty field
    // would pass the test for standing still.
    EXPECT_NE(frozen.find(','), std::string::npos) << "troops were under way";
    EXPECT_EQ(changed, 0) << "nothing moved behind the video";
    // Stored as a plain json value, the type that EventsOf takes.
    const nlohmann::json report = runner.Report();
    EXPECT_EQ(EventsOf(report, {"line_laid"}).size(), 1u)
        << "only the drag before the video laid a line: " << report["events"].dump();
    EXPECT_EQ(runner.Report()["seconds"], 12) << "the run's own clock goes on";
    ASSERT_NE(platform::MaxSdk::Existing(), nullptr);
    EXPECT_TRUE(platform::MaxSdk::Existing()->IsShowingFullscreenAd());
}

}  // namespace
