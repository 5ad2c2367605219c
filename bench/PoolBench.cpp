// Pooled copies handed out and returned per second on a warm pool, and weighted
// random draws per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/World.h"
#include "framework/PoolManager.h"
#include "framework/Randomizer.h"
#include "framework/StaticReset.h"

namespace {

class Sparkle : public engine::Component {};

engine::EngineConfig QuietConfig() {
    engine::EngineConfig cfg;
    cfg.clock = std::make_unique<engine::FakeClock>();
    cfg.echoLog = false;
    return cfg;
}

// Takes every copy of a warm pool of N, then returns them all: the burst a big
// capture effect makes. Each take scans from the start of the list.
void BM_PoolTakeAllThenFreeAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    {
        engine::Engine eng(QuietConfig());
        eng.world().RegisterTemplate(
            "Effects/Sparkle", [](engine::GameObject& root) { root.AddComponent<Sparkle>(); });
        auto* manager = eng.world().CreateGameObject("Pools")->AddComponent<PoolManager>(
            std::vector<ObjectPoolInfo>{{"Sparkle", "Effects/Sparkle", n}});
        for (auto _ : state) {
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(manager->CreateObject("Sparkle"));
            manager->FreeAllOfID("Sparkle");
        }
        state.SetItemsProcessed(state.iterations() * n);
        state.counters["objects"] = static_cast<double>(eng.world().ObjectCount());
        eng.Shutdown();
    }
    Tessel::StaticReset::ResetAll();
}
BENCHMARK(BM_PoolTakeAllThenFreeAll)->Arg(8)->Arg(64)->Arg(256);

// One copy taken and returned while the rest of the pool is in use.
void BM_PoolTakeOneWhenMostAreTaken(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    {
        engine::Engine eng(QuietConfig());
        eng.world().RegisterTemplate(
            "Effects/Sparkle", [](engine::GameObject& root) { root.AddComponent<Sparkle>(); });
        auto* manager = eng.world().CreateGameObject("Pools")->AddComponent<PoolManager>(
            std::vector<ObjectPoolInfo>{{"Sparkle", "Effects/Sparkle", n}});
        for (int i = 0; i < n - 1; ++i) manager->CreateObject("Sparkle");
        for (auto _ : state) {
            engine::GameObject* copy = manager->CreateObject("Sparkle");
            manager->FreeObject("Sparkle", copy);
        }
        state.SetItemsProcessed(state.iterations());
        eng.Shutdown();
    }
    Tessel::StaticReset::ResetAll();
}
BENCHMARK(BM_PoolTakeOneWhenMostAreTaken)->Arg(8)->Arg(64)->Arg(256);

void BM_RandomizerWeightedGet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Engine eng(QuietConfig());
    std::vector<int> elements, weights;
    for (int i = 0; i < n; ++i) {
        elements.push_back(i);
        weights.push_back(1 + i % 5);
    }
    Randomizer<int> r(elements, weights);
    for (auto _ : state) benchmark::DoNotOptimize(r.Get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomizerWeightedGet)->Arg(3)->Arg(16)->Arg(128);

}  // namespace
