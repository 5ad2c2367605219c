// A battle played through the input as in the window, on uneven frames, recorded and
// played back headless: the replay's report is the recorded battle's own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/LevelSystem.h"
#include "engine/Gestures.h"
#include "main/BattleRecorder.h"
#include "main/HeadlessRunner.h"
#include "main/PlaySession.h"
#include "platform/Device.h"
#include "platform/MaxSdk.h"
#include "scenes/GameScenes.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// When the ad stand-in answered, by the game's unscaled time and by real time: its loads
// wait on real time.
struct AdMoment {
    std::string what;
    double gameTime = 0, realTime = 0;
};

class AdWatch {
public:
    explicit AdWatch(engine::Engine& engine) : _engine(engine) {
        platform::MaxSdk& sdk = platform::MaxSdk::Instance();
        sdk.OnSdkInitializedEvent.Add(
            [this](const platform::MaxSdkConfiguration&) { Note("initialized"); });
        for (auto* format : {&sdk.Interstitial, &sdk.Rewarded, &sdk.Banner}) {
            format->OnAdLoadedEvent.Add(
                [this](const std::string& unit, const platform::MaxAdInfo&) { Note(unit); });
            format->OnAdLoadFailedEvent.Add(
                [this](const std::string& unit, const platform::MaxErrorInfo&) {
                    Note(unit + " failed");
                });
        }
    }
    std::vector<AdMoment> moments;

private:
    void Note(const std::string& what) {
        moments.push_back(
            {what, _engine.time().unscaledTime(), _engine.time().realtimeSinceStartup()});
    }
    engine::Engine& _engine;
};

struct Played {
    std::string script, report;
    int kept = 0;
    std::string deviceId;  // drawn from the generator as the loading starts the SDKs
    std::vector<AdMoment> ads;
};

// A window's frames: never two alike, now and then a long one.
double UnevenFrame(int frame) {
    return 1.0 / 60.0 + 0.004 * std::sin(frame * 0.7) + (frame % 97 == 0 ? 0.05 : 0);
}

// A busy machine's frames: 40 ms each, so that a building's wave interval is met to the
// millisecond.
double BusyFrame(int) {
    return 0.040;
}

struct Window {
    double (*frameStep)(int frame) = UnevenFrame;
    std::int64_t wallStart = 0;  // the wall clock the window starts at; 0: the fake clock's own
    // Game frames the window was minimised over, from the first to before the second; none
    // when equal.
    int pauseFrom = 0, pauseTo = 0;
    double startUp = 0;    // real seconds from the engine's start to its first frame
    int stallFrame = -1;   // a frame of the run that took 2 s, which the engine cuts to a third
    engine::Vec2 pointer;  // where the pointer sits as the window opens
};

// Plays `level` as a player at a window would: the start button when there is one, then a
// drag from the player's building to each other one, on frames of uneven length.
Played PlayInTheWindow(int level, const std::string& folder, Window window = {}) {
    TestWorld tw;
    if (window.wallStart) tw.clock().SetUtcMilliseconds(window.wallStart);
    RegisterGameContent(tw.world());
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(level);
    tw.engine().random().InitState(99);  // the window's generator, far from the battle's seed
    tw.clock().Advance(window.startUp);
    tw.engine().input().SetPointerPosition(window.pointer);
    Played out;
    AdWatch ads(tw.engine());
    {
        PlaySession session(tw.engine());
        std::string error;
        EXPECT_TRUE(session.Start(error)) << error;
        BattleRecorder::Options options;
        options.folder = folder + "/replays";
        options.keep = 1;
        options.recordFile = folder + "/battle.json";
        options.reportFile = folder + "/report.json";
        options.maxSeconds = 25;
        BattleRecorder recorder(tw.engine(), options);
        engine::GestureQueue gestures;
        bool dragged = false, pressedStart = false;
        // Frames are counted from the game scene on: the loading scene comes first.
        int inGame = 0;
        for (int frame = 0; frame < 4000 && !std::filesystem::exists(options.reportFile); ++frame) {
            if (tw.world().ActiveSceneName() == "Game") ++inGame;
            if (!pressedStart && inGame == 20) {
                pressedStart = true;
                if (auto at = ButtonCentre(tw.world(), "StartButton")) gestures.TapScreen(*at);
            }
            if (!dragged && inGame >= 60 && recorder.Recording()) {
                dragged = true;
                GameActor* mine = nullptr;
                auto& actors = App::Instance().GetSystem<ActorSystem>();
                for (GameActor* a : actors.NowLevelActors())
                    if (a->Owner() == ActorGroupType::Player && !mine) mine = a;
                EXPECT_NE(mine, nullptr);
                for (GameActor* a : actors.NowLevelActors()) {
                    if (a == mine || !mine || a->ownActorData->IsBarrier()) continue;
                    gestures.Drag(mine->transform().Position().xy(),
                                  a->transform().Position().xy());
                }
            }
            // As the window's events come, before the frame reads the clock.
            if (window.pauseFrom != window.pauseTo && inGame == window.pauseFrom)
                tw.engine().SetPaused(true);
            if (window.pauseFrom != window.pauseTo && inGame == window.pauseTo)
                tw.engine().SetPaused(false);
            gestures.FeedFrame(tw.engine());
            tw.Step(frame == window.stallFrame ? 2.0 : window.frameStep(frame));
        }
        EXPECT_TRUE(dragged && pressedStart);
    }
    out.deviceId = platform::Device::UniqueIdentifier();
    out.ads = ads.moments;
    out.script = Slurp(folder + "/battle.json");
    out.report = Slurp(folder + "/report.json");
    for (const auto& e : std::filesystem::directory_iterator(folder + "/replays")) {
        (void)e;
        ++out.kept;
    }
    return out;
}

struct Replayed {
    std::string report, deviceId;
    std::vector<AdMoment> ads;
    engine::Vec2 pointerAtStart;  // before the battle moved it
};

Replayed Replay(const std::string& scriptFile) {
    TestWorld tw;
    RegisterGameContent(tw.world());
    App::Instance();
    AdWatch ads(tw.engine());
    HeadlessOptions options;
    options.script = scriptFile;
    HeadlessRunner runner(tw.engine());
    engine::Vec2 pointer;
    runner.beforeBattle = [&] { pointer = tw.engine().input().mousePosition(); };
    std::string error;
    EXPECT_TRUE(runner.Prepare(options, error)) << error;
    runner.Run();
    return {runner.Report().dump(2) + "\n", platform::Device::UniqueIdentifier(), ads.moments,
            pointer};
}

TEST(BattleRecorderTest, ARecordedBattleReplaysHeadlessToItsOwnReport) {
    const struct {
        int level;
        Window window;
        const char* what;
    } cases[] = {
        // Level 1 starts with its scene; level 2 from its ready screen's button.
        {1, {}, "uneven frames"},
        {2, {}, "uneven frames"},
        // The buildings' waves subtract seconds of the wall clock: at another date than the
        // replay's own, the same millisecond steps round to a wave a frame apart.
        {5, {BusyFrame, 1798218106886}, "busy frames, on the 25th of December 2026"},
        {5, {BusyFrame, 1767225600001}, "busy frames, a millisecond into 2026"},
        // Minimised mid-battle: the game and its wall clock stand still, then go on.
        {5, {UnevenFrame, 0, 150, 190}, "minimised for 40 frames"},
        {5, {BusyFrame, 1798218106886, 100, 101}, "minimised for one busy frame"},
    };
    for (const auto& c : cases) {
        const int level = c.level;
        SCOPED_TRACE("level " + std::to_string(level) + ", " + c.what);
        TempDir dir;
        const Played played = PlayInTheWindow(level, dir.Path(), c.window);
        ASSERT_FALSE(played.report.empty());
        const auto script = nlohmann::json::parse(played.script);
        EXPECT_EQ(script["level"], level);
        EXPECT_GT(script["frames"].size(), 100u);
        const auto report = nlohmann::json::parse(played.report);
        int laid = 0;
        for (const auto& e : report["events"]) laid += e["type"] == "line_laid";
        EXPECT_GT(laid, 0) << "the drag laid no line: " << played.report;
        EXPECT_EQ(played.kept, 1) << "one battle kept, as asked";
        const Replayed replayed = Replay(dir.Path() + "/battle.json");
        EXPECT_EQ(replayed.report, played.report);
        // The loading drew as the window's did, from the seed the window's began with.
        EXPECT_EQ(replayed.deviceId, played.deviceId);
    }
}

// The window's real time runs ahead of its game clock over its start-up, a frame the
// engine cut short and a minimised spell; the ad stand-in's loads wait on real time, so a
// replay must step real time as the window's went for them to answer in the same frames.
TEST(BattleRecorderTest, TheAdStandInsRealTimeWaitsReplayAsInTheWindow) {
    const struct {
        Window window;
        const char* what;
    } cases[] = {
        {{UnevenFrame, 0, 0, 0, 3.0, 40}, "a slow start and a stalled loading frame"},
        {{UnevenFrame, 0, 30, 200, 0, -1}, "minimised while the ads load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Played played = PlayInTheWindow(5, dir.Path(), c.window);
        ASSERT_FALSE(played.report.empty());
        ASSERT_GE(played.ads.size(), 3u) << "the start-up and the loads";
        const auto script = nlohmann::json::parse(played.script);
        const bool realStepped = script.contains("real") || script["loading"].contains("real");
        EXPECT_TRUE(realStepped) << "real time parted from the clock";
        const Replayed replayed = Replay(dir.Path() + "/battle.json");
        EXPECT_EQ(replayed.report, played.report);
        ASSERT_EQ(replayed.ads.size(), played.ads.size());
        for (std::size_t i = 0; i < played.ads.size(); ++i) {
            const AdMoment &w = played.ads[i], &r = replayed.ads[i];
            EXPECT_EQ(r.what, w.what) << i;
            EXPECT_EQ(r.gameTime, w.gameTime) << w.what << ": answered in the same frame";
            EXPECT_NEAR(r.realTime, w.realTime, 1e-6) << w.what;
        }
    }
}

TEST(BattleRecorderTest, TheReplayStartsWithThePointerWhereTheWindowsWas) {
    TempDir dir;
    Window window;
    window.pointer = {123.5f, 456};  // SDL's start position, before the mouse moves
    const Played played = PlayInTheWindow(2, dir.Path(), window);
    const auto script = nlohmann::json::parse(played.script);
    EXPECT_EQ(script["loading"]["pointer"], nlohmann::json::parse("[123.5, 456]"));
    const Replayed replayed = Replay(dir.Path() + "/battle.json");
    EXPECT_EQ(replayed.pointerAtStart, window.pointer);
    EXPECT_EQ(replayed.report, played.report);
}

TEST(BattleRecorderTest, RecordedFieldsOutOfRangeAreNamed) {
    const struct {
        const char* script;
        const char* names;
    } cases[] = {
        {R"({"level": 0, "steps": []})", "\"level\""},
        {R"({"seed": -1, "steps": []})", "\"seed\""},
        {R"({"frames": [0.016, 2], "steps": []})", "frame 1"},
        {R"({"frames": [0.016, "x"], "steps": []})", "frame 1"},
        {R"({"screen": [540, 0, 160], "steps": []})", "\"screen\""},
        {R"({"props": {"104": 1}, "steps": []})", "props"},
        {R"({"props": {"101": -1}, "steps": []})", "props"},
        {R"({"coins": 1e3, "steps": []})", "\"coins\""},
        {R"({"maxSeconds": 0, "steps": []})", "\"maxSeconds\""},
        {R"({"wall": [0, 86400001], "steps": []})", "wall 1"},
        {R"({"wall": [0.5], "steps": []})", "wall 0"},
        {R"({"utc": -1, "steps": []})", "\"utc\""},
        {R"({"utc": 253402300800000, "steps": []})", "\"utc\""},
        {R"({"utc": 1.5e12, "steps": []})", "\"utc\""},
        {R"({"loading": {"seed": 4294967296}, "steps": []})", "\"loading.seed\""},
        {R"({"loading": {"pointer": [1, 1e9]}, "steps": []})", "\"loading.pointer\""},
        {R"({"frames": [0.1, 0.1], "real": [[1, 0.05]], "steps": []})", "real 0"},
        {R"({"frames": [0.1, 0.1], "real": [[1, 0.5], [1, 0.5]], "steps": []})", "real 1"},
        {R"({"frames": [0.1, 0.1], "real": [[2, 0.5]], "steps": []})", "real 0"},
        {R"({"frames": [0.1], "real": [[0, 86401]], "steps": []})", "real 0"},
        {R"({"frames": [0.1], "real": [[-1, 0.5]], "steps": []})", "real 0"},
        {R"({"frames": [0.1], "real": [0.5], "steps": []})", "real 0"},
        {R"({"real": [[0, 0.5]], "steps": []})", "\"real\""},
        {R"({"loading": {"frames": [0], "real": [[0, -1]]}, "steps": []})", "loading.real 0"},
        {R"({"ready": 1, "steps": []})", "\"ready\""},
        {R"({"steps": [{"at": 1, "pointer": [1, 2]}]})", "\"pointer\""},
        {R"({"steps": [{"at": 1, "pointer": [1e9, 2], "down": true}]})", "\"pointer\""},
        {R"({"steps": [{"at": 1, "pointer": [1, 2], "down": true, "frame": -1}]})", "\"frame\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, "replay.json", error)) << c.script;
        EXPECT_NE(error.find("replay.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
    ScriptSetup setup;
    std::string error;
    const auto steps = ParseScript(
        R"({"level": 4, "seed": 4294967295, "utc": 1798218106886, "frames": [0, 0.02],
            "screen": [540, 960, 96],
            "coins": 10, "props": {"102": 3}, "maxSeconds": 9.5, "real": [[1, 2.5]],
            "loading": {"frames": [0], "real": [[0, 3]], "pointer": [7, 8]},
            "steps": [{"at": 0.5, "pointer": [10.25, 20], "down": true}]})",
        "replay.json", error, &setup);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(setup.level, 4);
    EXPECT_EQ(setup.seed, 4294967295u);
    EXPECT_EQ(setup.utc, 1798218106886);
    EXPECT_EQ(setup.frames.size(), 2u);
    EXPECT_EQ(setup.real, (std::vector<std::pair<std::size_t, double>>{{1, 2.5}}));
    EXPECT_EQ(setup.loadingReal, (std::vector<std::pair<std::size_t, double>>{{0, 3.0}}));
    EXPECT_EQ(setup.loadingPointer, (engine::Vec2{7, 8}));
    EXPECT_EQ(setup.props.at(0), (std::pair<int, int>{102, 3}));
    EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::Pointer);
    EXPECT_FLOAT_EQ((*steps)[0].from.x, 10.25f);
    EXPECT_TRUE((*steps)[0].down);
}

}  // namespace
