// Every shipped level, played as `game --headless --level N --autoplay --seed 1` plays
// it: the built-in bot against the computer on the fixed-step clock, to the end.
//
//   Allocations  heap allocations in the battle's frames (Engine::Tick) from the first
//                frame of play up to the frame that decides the battle; the bot's thinking,
//                the runner's report and the result dialogs are not the running battle's
//                and are left out. The deciding frame (progress saved, the level's
//                analytics, the result dialog built) is counted on its own. Prints the
//                levels that allocate, the worst one and the troops, effects and sound
//                players made past the pools sized at load. Twice: straight into the
//                game scene, the SDKs starting with the battle; and ThroughLoading, as
//                `game --headless` enters, the SDKs started in the loading scene.
//   Process      the game program itself, as `--skip-loading-wait` runs it: for every
//                level the battle time it played against the wall time from spawn to
//                exit (the median of five runs), and the start-up: the median of runs
//                that end after one frame, beside the floor of starting /bin/true and
//                an empty C++ program. Prints the slowest levels. Run it on a quiet
//                core (taskset -c N).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BuildInfo.h"
#include "app/App.h"
#include "app/SceneManager.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/BlockPool.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Gestures.h"
#include "engine/UIControls.h"
#include "features/FlyChestSystem.h"
#include "framework/Dialog.h"
#include "framework/PoolManager.h"
#include "framework/StaticReset.h"
#include "main/PlayerBot.h"
#include "platform/Letterbox.h"
#include "platform/MaxSdk.h"
#include "scenes/GameScenes.h"
#include "services/SDKManager.h"

namespace {

constexpr int ShippedLevels = 100;
constexpr double Fps = 60;
constexpr double MaxSeconds = 300;

struct LevelRun {
    int level = 0;
    std::int64_t frames = 0;
    std::uint64_t allocations = 0;
    std::uint64_t framesAllocating = 0;
    std::int64_t firstAllocatingFrame = -1;
    std::uint64_t decidingFrame = 0;  // allocations of the frame that decided the battle
    std::size_t grownTroops = 0;      // troops made in battle past the pools sized at load
    std::size_t grownCopies = 0;      // effects and sound players made past their pools
    std::uint64_t grownBlocks = 0;    // block pool refills in the battle's frames
};

// One battle, its frames counted. Straight into the game scene (the SDKs start with the
// battle), or through the loading scene first as `game --headless` enters (the SDKs start
// there, and only their late callbacks fall in the battle).
LevelRun PlayLevel(int level, bool throughLoading) {
    LevelRun run;
    run.level = level;
    Tessel::StaticReset::ResetAll();
    {
        engine::EngineConfig cfg;
        auto clock = std::make_unique<engine::FakeClock>();
        engine::FakeClock* fake = clock.get();
        cfg.clock = std::move(clock);
        cfg.echoLog = false;
        cfg.dataRoots.push_back(LINEHOLDS_SOURCE_ASSETS);
        engine::Engine eng(std::move(cfg));
        const engine::Rect view = platform::GameViewRect(540, 960);
        eng.screen() = {static_cast<int>(view.width), static_cast<int>(view.height), 160};
        RegisterGameContent(eng.world());
        App& app = App::Instance();
        app.GetSystem<LevelSystem>().LevelID().SetValue(level);
        eng.random().InitState(1);
        platform::MaxSdk::Instance().SetAutoClose(true);
        if (!throughLoading) SDKManager::InitSDK();
        bool decided = false;
        double decidedAt = 0, battleTime = 0;
        const double dt = 1.0 / Fps;
        app.GetSystem<LevelSystem>().OnLevelResult.Add([&](bool) {
            if (!decided) decidedAt = battleTime;
            decided = true;
        });
        if (throughLoading) {
            ::SceneManager::LoadScene(::SceneManager::LoadingScene);
            for (int frame = 0; eng.world().ActiveSceneName() != ::SceneManager::GameStageScene &&
                                frame < static_cast<int>(25 * Fps);
                 ++frame) {
                // Nobody is there to confirm the offline notice.
                using Veyloft::Dialog::DialogManager;
                using Veyloft::Dialog::YesNoDialog;
                if (DialogManager::IsInited() &&
                    DialogManager::Instance()->IsActive<YesNoDialog>()) {
                    auto* notice = DialogManager::Instance()->GetDialog<YesNoDialog>();
                    if (notice && notice->_btnOk) notice->_btnOk->onClick.Invoke();
                }
                eng.Tick();
                if (frame > 0) fake->Advance(dt);
            }
        } else {
            eng.world().LoadSceneNow("Game");
        }
        eng.Tick();
        fake->Advance(dt);
        GameManager* gm = GameManager::IsInited() ? GameManager::Instance() : nullptr;
        if (gm && gm->NowGameState() == GameState::Ready) gm->StartGame();
        app.GetSystem<FlyChestSystem>().RestartFlyChestTimer();

        PlayerBot bot;
        engine::GestureQueue gestures;
        const std::uint64_t blocksBefore = engine::BlockPool::Grown();
        while (battleTime < MaxSeconds && !(decided && battleTime >= decidedAt + 2.0) &&
               !eng.QuitRequested()) {
            if (!decided) bot.Update(battleTime, gestures);
            gestures.FeedFrame(eng);
            // The battle runs from its start to its result; the result's dialogs are not its
            // frames.
            const bool playing = !decided && GameManager::IsInited() &&
                                 GameManager::Instance()->NowGameState() == GameState::Play;
            const std::uint64_t before = bench::Allocations();
            bench::CountAllocations(playing);
            eng.Tick();
            bench::CountAllocations(false);
            const std::uint64_t made = bench::Allocations() - before;
            if (playing && decided) {
                // This frame decided the battle: its result is not the battle's running.
                run.decidingFrame = made;
            } else if (made > 0) {
                run.allocations += made;
                ++run.framesAllocating;
                if (run.firstAllocatingFrame < 0) run.firstAllocatingFrame = run.frames;
            }
            if (playing && !decided) ++run.frames;
            fake->Advance(dt);
            battleTime += dt;
        }
        run.grownTroops = app.GetSystem<ActorSystem>().GrownChilds();
        if (PoolManager::IsInited()) run.grownCopies = PoolManager::Instance()->GrownCopies();
        run.grownBlocks = engine::BlockPool::Grown() - blocksBefore;
        eng.Shutdown();
    }
    Tessel::StaticReset::ResetAll();
    return run;
}

void ShippedLevelAllocations(benchmark::State& state, bool throughLoading) {
    std::vector<LevelRun> runs;
    for (auto _ : state) {
        runs.clear();
        for (int level = 1; level <= ShippedLevels; ++level)
            runs.push_back(PlayLevel(level, throughLoading));
    }
    std::uint64_t allocations = 0, frames = 0, grown = 0, grownCopies = 0, deciding = 0, blocks = 0;
    const LevelRun* worst = &runs.front();
    for (const LevelRun& r : runs) {
        allocations += r.allocations;
        deciding += r.decidingFrame;
        blocks += r.grownBlocks;
        grown += r.grownTroops;
        grownCopies += r.grownCopies;
        frames += static_cast<std::uint64_t>(r.frames);
        if (r.allocations > 0)
            std::printf(
                "level %3d: %llu allocations in %llu of %lld frames, the first in frame "
                "%lld\n",
                r.level, static_cast<unsigned long long>(r.allocations),
                static_cast<unsigned long long>(r.framesAllocating),
                static_cast<long long>(r.frames), static_cast<long long>(r.firstAllocatingFrame));
        if (r.allocations * static_cast<std::uint64_t>(worst->frames) >
            worst->allocations * static_cast<std::uint64_t>(r.frames))
            worst = &r;
    }
    std::printf(
        "%d levels, %llu frames: %llu allocations; worst level %d, %.4f per frame; %llu troops "
        "and %llu effects or sounds made past the pools; %llu block pool refills\n"
        "the frames that decided the battles: %llu allocations\n",
        ShippedLevels, static_cast<unsigned long long>(frames),
        static_cast<unsigned long long>(allocations), worst->level,
        static_cast<double>(worst->allocations) / static_cast<double>(worst->frames),
        static_cast<unsigned long long>(grown), static_cast<unsigned long long>(grownCopies),
        static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(deciding));
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["deciding_frames"] = static_cast<double>(deciding);
    state.counters["grown_troops"] = static_cast<double>(grown);
    state.counters["grown_copies"] = static_cast<double>(grownCopies);
    state.counters["grown_blocks"] = static_cast<double>(blocks);
    state.counters["worst_level"] = worst->level;
    state.counters["worst_per_frame"] =
        static_cast<double>(worst->allocations) / static_cast<double>(worst->frames);
}
void BM_ShippedLevelAllocations(benchmark::State& state) {
    ShippedLevelAllocations(state, false);
}
BENCHMARK(BM_ShippedLevelAllocations)->Iterations(1)->Unit(benchmark::kSecond);
void BM_ShippedLevelAllocationsThroughLoading(benchmark::State& state) {
    ShippedLevelAllocations(state, true);
}
BENCHMARK(BM_ShippedLevelAllocationsThroughLoading)->Iterations(1)->Unit(benchmark::kSecond);

// Runs a program with these flags, its output dropped; the wall time in seconds, or a
// negative number when it did not exit with 0.
double RunProgram(const char* program, const std::vector<std::string>& flags) {
    std::vector<std::string> args{program};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median wall time of `runs` runs of a program, in milliseconds; negative when one
// failed.
double MedianMs(const char* program, const std::vector<std::string>& flags, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double s = RunProgram(program, flags);
        if (s < 0) return -1;
        times.push_back(s * 1000.0);
    }
    return Median(times);
}

struct LevelTime {
    int level = 0;
    double played = 0;  // battle seconds
    double wallMs = 0;  // median of the runs, spawn to exit
    double Ratio() const { return played / (wallMs / 1000.0); }
};

void BM_HeadlessProcess(benchmark::State& state) {
    constexpr int StartupRuns = 60, LevelRuns = 5;
    const std::string report = "/tmp/lineholds-bench-report-" + std::to_string(getpid()) + ".json";
    double trueMs = 0, emptyMs = 0, startupMs = 0, loadingMs = 0;
    std::vector<LevelTime> levels;
    for (auto _ : state) {
        // What starting any program costs on this machine: the floor under ours.
        trueMs = MedianMs("/bin/true", {}, StartupRuns);
        emptyMs = MedianMs(LINEHOLDS_EMPTY_PROGRAM, {}, StartupRuns);
        // The start-up: a run that ends after the battle's first frame, the loading
        // scene's work done without its waits (and, beside it, with them).
        startupMs = MedianMs(LINEHOLDS_GAME_BINARY,
                             {"--headless", "--level", "1", "--max-seconds", "0.001",
                              "--skip-loading-wait", "--report", report},
                             StartupRuns);
        loadingMs =
            MedianMs(LINEHOLDS_GAME_BINARY,
                     {"--headless", "--level", "1", "--max-seconds", "0.001", "--report", report},
                     StartupRuns / 2);
        if (startupMs < 0 || loadingMs < 0) state.SkipWithError("a start-up run failed");
        levels.clear();
        for (int level = 1; level <= ShippedLevels; ++level) {
            const std::vector<std::string> flags{
                "--headless",          "--level",  std::to_string(level),
                "--autoplay",          "--seed",   "1",
                "--skip-loading-wait", "--report", report};
            const double wallMs = MedianMs(LINEHOLDS_GAME_BINARY, flags, LevelRuns);
            const auto text = engine::ReadWholeFile(report);
            const auto j = nlohmann::json::parse(text.value_or(""), nullptr, false);
            if (wallMs < 0 || !j.is_object() || !j.contains("seconds")) {
                state.SkipWithError("a level's run failed");
                break;
            }
            // A decided battle runs on for two seconds; an undecided one to the limit.
            const double played =
                j["result"] == "none" ? MaxSeconds : j["seconds"].get<double>() + 2.0;
            levels.push_back({level, played, wallMs});
        }
    }
    std::remove(report.c_str());
    if (levels.empty()) return;
    std::vector<LevelTime> byRatio = levels;
    std::sort(byRatio.begin(), byRatio.end(),
              [](const LevelTime& a, const LevelTime& b) { return a.Ratio() < b.Ratio(); });
    std::printf(
        "floor: /bin/true %.2f ms, an empty C++ program %.2f ms (medians of %d)\n"
        "start-up (one frame, --skip-loading-wait) %.2f ms; with the loading's waits %.2f ms\n",
        trueMs, emptyMs, StartupRuns, startupMs, loadingMs);
    std::printf("the five slowest levels (battle seconds / wall seconds, median of %d runs):\n",
                LevelRuns);
    for (std::size_t i = 0; i < byRatio.size() && i < 5; ++i)
        std::printf("  level %3d: %7.2f s of battle in %6.2f ms, %6.0fx real time\n",
                    byRatio[i].level, byRatio[i].played, byRatio[i].wallMs, byRatio[i].Ratio());
    const LevelTime& worst = byRatio.front();
    const LevelTime& middle = byRatio[byRatio.size() / 2];
    std::printf(
        "slowest level %d at %.0fx real time; median level %.0fx; %zu of %zu at 3000x or more\n",
        worst.level, worst.Ratio(), middle.Ratio(),
        static_cast<std::size_t>(std::count_if(
            levels.begin(), levels.end(), [](const LevelTime& l) { return l.Ratio() >= 3000; })),
        levels.size());
    state.counters["startup_ms"] = startupMs;
    state.counters["startup_with_waits_ms"] = loadingMs;
    state.counters["bin_true_ms"] = trueMs;
    state.counters["empty_cpp_ms"] = emptyMs;
    state.counters["worst_level"] = worst.level;
    state.counters["worst_x_realtime"] = worst.Ratio();
    state.counters["median_x_realtime"] = middle.Ratio();
}
BENCHMARK(BM_HeadlessProcess)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
