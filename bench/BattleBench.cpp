// One whole battle frame (Engine::Tick: buildings, troops, contacts, line refresh,
// behaviour trees) on a typical and on a stress battle in a steady flow of troops.
// Each frame is timed on its own; the median is reported with the heap allocations
// per frame, counted once the pools have warmed up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "BattleScenario.h"

namespace {

struct Workload {
    bench::BattleLayout (*layout)();
    std::size_t troops;  // warm up until this many are under way
    double maxWarmUp;    // seconds of battle time
    double settle;       // further seconds, so that every pool has met its peak
};

void RunBattleTicks(benchmark::State& state, const Workload& w) {
    bench::BattleScenario battle;
    battle.Play(w.layout());
    battle.RunUntilTroops(w.troops, w.maxWarmUp);
    for (int i = 0; i < static_cast<int>(w.settle * 60.0); ++i) battle.Step();
    if (battle.Troops() < w.troops) state.SkipWithError("the battle did not reach its troop count");

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t troopSum = 0;
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        battle.Step();
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        state.SetIterationTime(us * 1e-6);
        troopSum += battle.Troops();
    }
    bench::CountAllocations(false);
    const double n = static_cast<double>(state.iterations());
    std::nth_element(micros.begin(),
                     micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["allocs_per_tick"] = static_cast<double>(bench::Allocations()) / n;
    state.counters["troops"] = static_cast<double>(troopSum) / n;
    if (!battle.Playing()) state.SkipWithError("the battle ended while it was measured");
}

// 50 s of battle.
void BM_BattleTickTypical(benchmark::State& state) {
    RunBattleTicks(state, {bench::TypicalBattle, 280, 20, 60});
}
BENCHMARK(BM_BattleTickTypical)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// 5 s of battle.
void BM_BattleTickStress(benchmark::State& state) {
    RunBattleTicks(state, {bench::StressBattle, 20000, 40, 10});
}
BENCHMARK(BM_BattleTickStress)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
