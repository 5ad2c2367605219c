// Tag lookups, and language switches that re-read a table and refresh every tagged label.
#include <benchmark/benchmark.h>

#include "BuildInfo.h"
#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "framework/LocalizationManager.h"
#include "framework/LocalizedText.h"
#include "framework/StaticReset.h"

namespace {

// Times tag lookups, plain and with an argument, and language switches over the source assets.
// Each benchmark makes a fresh engine with the static state cleared first, takes the
// LocalizationManager only after that, and hands the engine to TearDown once the loop is over, so
// neither set-up nor clean-up is timed.
std::unique_ptr<engine::Engine> MakeEngine() {
    Tessel::StaticReset::ResetAll();
    engine::EngineConfig cfg;
    cfg.echoLog = false;
    cfg.clock = std::make_unique<engine::FakeClock>();
    cfg.dataRoots = {LINEHOLDS_SOURCE_ASSETS};
    return std::make_unique<engine::Engine>(std::move(cfg));
}

// The statics are cleared after the shutdown but while the engine object still exists; it is freed
// last, and the caller's pointer is left null.
void TearDown(std::unique_ptr<engine::Engine>& eng) {
    eng->Shutdown();
    Tessel::StaticReset::ResetAll();
    eng.reset();
}

void BM_GetTextByTag(benchmark::State& state) {
    auto eng = MakeEngine();
    auto& manager = LocalizationManager::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(manager.GetTextByTag("privacy"));
    TearDown(eng);
}
BENCHMARK(BM_GetTextByTag);

void BM_GetTextByTagWithArgument(benchmark::State& state) {
    auto eng = MakeEngine();
    auto& manager = LocalizationManager::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(manager.GetTextByTag("level", {42}));
    TearDown(eng);
}
BENCHMARK(BM_GetTextByTagWithArgument);

// Switches between English and Chinese with `range(0)` tagged labels on screen.
void BM_SetLanguage(benchmark::State& state) {
    auto eng = MakeEngine();
    auto& manager = LocalizationManager::Instance();
    // Odd labels get one tag and even ones the other, 50 of each for 100. With 0 the switch is
    // timed alone.
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = eng->world().CreateGameObject("label");
        go->AddComponent<engine::TextRenderer>();
        go->AddComponent<LocalizedText>(i % 2 ? "play" : "guide_des_1");
    }
    bool chinese = false;
    for (auto _ : state) {
        // Flipped before the call, so the first pass asks for "zh" and no pass repeats the
        // language of the one before.
        chinese = !chinese;
        manager.SetLanguage(chinese ? "zh" : "en");
        // Keeps log entries from piling up over the passes; this is inside the timed loop.
        eng->log().Clear();
    }
    state.SetItemsProcessed(state.iterations());
    TearDown(eng);
}
BENCHMARK(BM_SetLanguage)->Arg(0)->Arg(100);

}  // namespace
