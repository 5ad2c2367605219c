// The computer's target search for one building on levels of growing size, and
// whole headless battles (the player bot against the computer) as simulated
// seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BattleScenario.h"
#include "BuildInfo.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "engine/Engine.h"
#include "framework/StaticReset.h"
#include "main/HeadlessRunner.h"
#include "scenes/GameScenes.h"

namespace {

// range(0) fighting buildings and a third as many barriers. No frame runs while it
// is measured, so only the search does.
void BM_FindCanLinkBestScoreEnemyActor(benchmark::State& state) {
    bench::BattleScenario battle;
    battle.Play(bench::QueryLevel(static_cast<int>(state.range(0))));
    GameFightActor* camp = battle.Actor(1);
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    if (!camp || !actors.FindCanLinkBestScoreEnemyActor(*camp))
        state.SkipWithError("no target on the query level");
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) benchmark::DoNotOptimize(actors.FindCanLinkBestScoreEnemyActor(*camp));
    bench::CountAllocations(false);
    state.counters["actors"] = static_cast<double>(actors.NowLevelActors().size());
    state.counters["allocs_per_call"] =
        static_cast<double>(bench::Allocations()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindCanLinkBestScoreEnemyActor)
    ->Arg(30)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);

struct HeadlessRun {
    double simulated = 0;  // battle seconds
    double wall = 0;       // seconds, from load to report
    std::string result;
    std::string error;
};

// One whole battle as `game --headless --autoplay` plays it: load, the bot against
// the computer at 60 frames a second, the report. `levelJson`, when given, stands
// in for the level's file.
HeadlessRun PlayHeadless(int levelID, const std::string& levelJson, std::uint32_t seed) {
    HeadlessRun run;
    Tessel::StaticReset::ResetAll();
    const auto t0 = std::chrono::steady_clock::now();
    {
        engine::EngineConfig cfg;
        cfg.clock = std::make_unique<engine::FakeClock>();
        cfg.echoLog = false;
        cfg.dataRoots.push_back(LINEHOLDS_SOURCE_ASSETS);
        engine::Engine eng(std::move(cfg));
        if (!levelJson.empty())
            eng.resources().SetOverride("Level/" + std::to_string(levelID), levelJson);
        RegisterGameContent(eng.world());
        App::Instance();
        HeadlessOptions options;
        options.level = levelID;
        options.autoplay = true;
        options.seed = seed;
        HeadlessRunner runner(eng);
        if (!runner.Prepare(options, run.error)) return run;
        runner.Run();
        benchmark::DoNotOptimize(runner.Report());
        run.result = runner.Result();
        run.simulated = static_cast<double>(eng.time().frameCount()) / options.fps;
        eng.Shutdown();
        Tessel::StaticReset::ResetAll();
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return run;
}

// One whole battle per iteration. range(0) 0 is the playable level of 20
// buildings (played as level 7), otherwise the shipped level of that number.
void BM_HeadlessBattle(benchmark::State& state) {
    const int shipped = static_cast<int>(state.range(0));
    const int levelID = shipped > 0 ? shipped : 7;
    const std::string level =
        shipped > 0 ? std::string() : bench::LevelJson(levelID, bench::PlayableLevel());
    double simulated = 0, wall = 0;
    std::string result;
    for (auto _ : state) {
        const HeadlessRun run = PlayHeadless(levelID, level, 7);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        simulated += run.simulated;
        wall += run.wall;
        result = run.result;
    }
    state.counters["battle_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
    state.SetLabel(result);
}
BENCHMARK(BM_HeadlessBattle)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// Every shipped level (1 to 100) once per iteration, as `game --headless --level N
// --autoplay --seed 1` plays it: how many times faster than real time a battle of
// the game's own levels runs, as the quartiles over the levels (each level's
// battle seconds over its wall seconds, load and report included), and over all
// of them together. The time per iteration is the whole sweep.
void BM_HeadlessShippedLevels(benchmark::State& state) {
    constexpr int Levels = 100;
    std::vector<double> ratios;
    double simulated = 0, wall = 0;
    int won = 0;
    for (auto _ : state) {
        ratios.clear();
        for (int level = 1; level <= Levels; ++level) {
            const HeadlessRun run = PlayHeadless(level, {}, 1);
            if (!run.error.empty()) {
                state.SkipWithError(run.error.c_str());
                return;
            }
            ratios.push_back(run.wall > 0 ? run.simulated / run.wall : 0);
            simulated += run.simulated;
            wall += run.wall;
            won += run.result == "won";
        }
    }
    std::sort(ratios.begin(), ratios.end());
    auto quantile = [&](double q) {
        return ratios[static_cast<std::size_t>(q * (ratios.size() - 1) + 0.5)];
    };
    state.counters["x_rt_p25"] = quantile(0.25);
    state.counters["x_rt_median"] = quantile(0.5);
    state.counters["x_rt_p75"] = quantile(0.75);
    state.counters["x_rt_min"] = ratios.front();
    state.counters["x_rt_all"] = wall > 0 ? simulated / wall : 0;
    state.counters["battle_s"] = simulated / static_cast<double>(state.iterations() * Levels);
    state.counters["won"] = static_cast<double>(won) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessShippedLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
