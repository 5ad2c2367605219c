// One whole battle frame (Engine::Tick: buildings, troops, contacts, line refresh,
// behaviour trees) on a typical and on a stress battle in a steady flow of troops.
// Each frame is timed on its own; the median is reported with the heap allocations
// per frame, counted once the pools have warmed up, and the median of the contact
// step's part of the frame (Physics2D::Step with the contacts it sends, from the
// engine's post-update event to its post-physics one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "BattleScenario.h"
#include "engine/Engine.h"

namespace {

struct Workload {
    bench::BattleLayout layout;
    std::size_t troops;  // warm up until this many are under way
    double maxWarmUp;    // seconds of battle time
    double settle;       // further seconds, so that every pool has met its peak
};

void RunBattleTicks(benchmark::State& state, const Workload& w) {
    bench::BattleScenario battle;
    battle.Play(w.layout);
    battle.RunUntilTroops(w.troops, w.maxWarmUp);
    for (int i = 0; i < static_cast<int>(w.settle * 60.0); ++i) battle.Step();
    if (battle.Troops() < w.troops) state.SkipWithError("the battle did not reach its troop count");

    std::vector<double> micros, physicsMicros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    physicsMicros.reserve(static_cast<std::size_t>(state.max_iterations));
    engine::Engine& eng = battle.Engine();
    std::chrono::steady_clock::time_point physicsStart;
    double physicsUs = 0;
    const auto beforeStep =
        eng.onPostUpdate.Add([&] { physicsStart = std::chrono::steady_clock::now(); });
    const auto afterStep = eng.onPostPhysics.Add([&] {
        physicsUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() -
                                                              physicsStart)
                        .count();
    });
    std::size_t troopSum = 0;
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        battle.Step();
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        physicsMicros.push_back(physicsUs);
        state.SetIterationTime(us * 1e-6);
        troopSum += battle.Troops();
    }
    bench::CountAllocations(false);
    eng.onPostUpdate.Remove(beforeStep);
    eng.onPostPhysics.Remove(afterStep);
    const double n = static_cast<double>(state.iterations());
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double tick = median(micros), physics = median(physicsMicros);
    state.counters["median_us"] = tick;
    state.counters["physics_us"] = physics;
    state.counters["physics_share"] = physics / tick;
    state.counters["allocs_per_tick"] = static_cast<double>(bench::Allocations()) / n;
    state.counters["troops"] = static_cast<double>(troopSum) / n;
    if (!battle.Playing()) state.SkipWithError("the battle ended while it was measured");
}

// 50 s of battle.
void BM_BattleTickTypical(benchmark::State& state) {
    RunBattleTicks(state, {bench::TypicalBattle(), 280, 20, 60});
}
BENCHMARK(BM_BattleTickTypical)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// 5 s of battle.
void BM_BattleTickStress(benchmark::State& state) {
    RunBattleTicks(state, {bench::StressBattle(), 20000, 40, 10});
}
BENCHMARK(BM_BattleTickStress)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// The stress battle's fields in grids of 2 x 3 and 5 x 5, about 5,000 and 20,900
// troops, and 5 x 7 fields 5 times as long as the typical one (a level holds at
// most 1,000 actors), about 50,000: how the tick and its contact step grow.
void BM_BattleTickStressSizes(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    const float stretch = static_cast<float>(state.range(2)) / 10.f;
    const auto troops = static_cast<std::size_t>(state.range(3));
    RunBattleTicks(state, {bench::StressBattle(columns, rows, stretch), troops, 80, 10});
}
BENCHMARK(BM_BattleTickStressSizes)
    ->Args({2, 3, 29, 4800})
    ->Args({5, 5, 29, 20000})
    ->Args({5, 7, 50, 47000})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
