// What the level tool spends per level: checking one shipped level, and one bot game of
// an early and a late level on a fresh engine (battle seconds played per wall second).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BuildInfo.h"
#include "engine/FileIO.h"
#include "tools/leveltool/LevelCheck.h"
#include "tools/leveltool/LevelPlay.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Roots() {
    return {LINEHOLDS_SOURCE_ASSETS};
}

std::string Shipped(int n) {
    return engine::ReadWholeFile(fs::path(LINEHOLDS_SOURCE_ASSETS) / "Level" /
                                 (std::to_string(n) + ".json"))
        .value_or("");
}

void BM_CheckLevel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = Shipped(n);
    for (auto _ : state) benchmark::DoNotOptimize(CheckLevelText(text, "level.json", Roots()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckLevel)->Arg(10)->Arg(95)->Unit(benchmark::kMillisecond);

void BM_BotGame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = Shipped(n);
    PlayOptions options;
    options.seeds = 1;
    double battleSeconds = 0;
    for (auto _ : state) {
        std::string error;
        auto stats = PlayLevelText(text, "level.json", options, Roots(), error);
        if (!stats) {
            state.SkipWithError(error.c_str());
            return;
        }
        battleSeconds += stats->runs.front().seconds;
    }
    state.counters["battle_s_per_s"] =
        benchmark::Counter(battleSeconds, benchmark::Counter::kIsRate);
    state.counters["battle_s"] = battleSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotGame)->Arg(5)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
