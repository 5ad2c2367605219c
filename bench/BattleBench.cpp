// One whole battle frame (Engine::Tick: buildings, troops, contacts, line refresh,
// behaviour trees) on a typical battle and on stress battles of some 5,700, 20,000 and
// 50,000 troops in a steady flow. Each frame is timed on its own; the median is
// reported with its cost per troop, the median of the physics step's part (from the
// engine's post-update event to its post-physics one, so with the contacts it sends),
// the median of the contact step's part (the physics step with the fights it starts,
// and the late update after it), and the heap allocations per frame, counted once the
// pools have warmed up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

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

    // The engine raises onPostUpdate just before its physics step, onPostPhysics right
    // after it and onRender after the late update that follows.
    using Clock = std::chrono::steady_clock;
    Clock::time_point beforeContacts{}, afterPhysics{}, afterContacts{};
    auto& engine = battle.Engine();
    const auto pre = engine.onPostUpdate.Add([&] { beforeContacts = Clock::now(); });
    const auto mid = engine.onPostPhysics.Add([&] { afterPhysics = Clock::now(); });
    const auto post = engine.onRender.Add([&] { afterContacts = Clock::now(); });

    const auto iterations = static_cast<std::size_t>(state.max_iterations);
    std::vector<double> micros, physicsMicros, contactMicros;
    micros.reserve(iterations);
    physicsMicros.reserve(iterations);
    contactMicros.reserve(iterations);
    std::size_t troopSum = 0;
    bench::ResetAllocations();
    bench::CountAllocations(true);
    // Under valgrind --tool=callgrind --instr-atstart=no, only the measured frames count.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        battle.Step();
        const auto t1 = Clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        physicsMicros.push_back(
            std::chrono::duration<double, std::micro>(afterPhysics - beforeContacts).count());
        contactMicros.push_back(
            std::chrono::duration<double, std::micro>(afterContacts - beforeContacts).count());
        state.SetIterationTime(us * 1e-6);
        troopSum += battle.Troops();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    bench::CountAllocations(false);
    engine.onPostUpdate.Remove(pre);
    engine.onPostPhysics.Remove(mid);
    engine.onRender.Remove(post);
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double n = static_cast<double>(state.iterations());
    const double troops = static_cast<double>(troopSum) / n;
    const double medianUs = median(micros);
    const double physicsUs = median(physicsMicros);
    const double contactUs = median(contactMicros);
    state.counters["median_us"] = medianUs;
    state.counters["ns_per_troop"] = medianUs * 1000.0 / std::max(troops, 1.0);
    state.counters["physics_us"] = physicsUs;
    state.counters["physics_share"] = physicsUs / medianUs;
    state.counters["contacts_us"] = contactUs;
    state.counters["rest_ns_per_troop"] = (medianUs - contactUs) * 1000.0 / std::max(troops, 1.0);
    state.counters["allocs_per_tick"] = static_cast<double>(bench::Allocations()) / n;
    state.counters["troops"] = troops;
    if (!battle.Playing()) state.SkipWithError("the battle ended while it was measured");
}

// 50 s of battle.
void BM_BattleTickTypical(benchmark::State& state) {
    RunBattleTicks(state, {bench::TypicalBattle(), 280, 20, 60});
}
BENCHMARK(BM_BattleTickTypical)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// 5 s of battle on a grid of fields (the arguments: columns, rows), each holding
// some 1,440 troops once its lines have filled (about 40 s in).
void BM_BattleTickStress(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    const auto troops = static_cast<std::size_t>(1400 * columns * rows);
    RunBattleTicks(state, {bench::StressBattle(columns, rows), troops, 80, 10});
}
// Some 5,700, 20,000 and 50,000 troops; 35 fields of 28 actors come near a level's limit.
BENCHMARK(BM_BattleTickStress)
    ->Args({2, 2})
    ->Args({2, 7})
    ->Args({5, 7})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
