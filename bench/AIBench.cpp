// The computer's target search for one building on levels of growing size, and
// whole headless battles (the player bot against the computer) as simulated
// seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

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
    if (!camp || !actors.FindCanLinkBestScoreEnemyActor(*camp)) state.SkipWithError("no target on the query level");
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) benchmark::DoNotOptimize(actors.FindCanLinkBestScoreEnemyActor(*camp));
    bench::CountAllocations(false);
    state.counters["actors"] = static_cast<double>(actors.NowLevelActors().size());
    state.counters["allocs_per_call"] =
        static_cast<double>(bench::Allocations()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindCanLinkBestScoreEnemyActor)->Arg(30)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// One whole battle per iteration, as `game --headless --autoplay` plays it: load,
// the bot against the computer at 60 frames a second, the report. range(0) 0 is the
// playable level of 20 buildings (played as level 7), otherwise the shipped level
// of that number.
void BM_HeadlessBattle(benchmark::State& state) {
    const int shipped = static_cast<int>(state.range(0));
    const int levelID = shipped > 0 ? shipped : 7;
    const std::string level = bench::LevelJson(levelID, bench::PlayableLevel());
    double simulated = 0, wall = 0;
    std::string result;
    for (auto _ : state) {
        Tessel::StaticReset::ResetAll();
        const auto t0 = std::chrono::steady_clock::now();
        {
            engine::EngineConfig cfg;
            cfg.clock = std::make_unique<engine::FakeClock>();
            cfg.echoLog = false;
            cfg.dataRoots.push_back(LINEHOLDS_SOURCE_ASSETS);
            engine::Engine eng(std::move(cfg));
            if (shipped == 0) eng.resources().SetOverride("Level/7", level);
            RegisterGameContent(eng.world());
            App::Instance();
            HeadlessOptions options;
            options.level = levelID;
            options.autoplay = true;
            options.seed = 7;
            HeadlessRunner runner(eng);
            std::string error;
            if (!runner.Prepare(options, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            runner.Run();
            benchmark::DoNotOptimize(runner.Report());
            result = runner.Result();
            simulated += static_cast<double>(eng.time().frameCount()) / options.fps;
            eng.Shutdown();
            Tessel::StaticReset::ResetAll();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["battle_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
    state.SetLabel(result);
}
BENCHMARK(BM_HeadlessBattle)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
