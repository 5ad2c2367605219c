// Assignments per second of a stored int, each committed before it returns.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Engine.h"
#include "framework/PersistenceData.h"

namespace {

// Times assignments to one stored int through whichever settings store the caller passes in, so
// the memory store gives a baseline for SQLite. The store moves into a local engine, which is gone
// on return, before the SQLite benchmark deletes its directory.
void RunAssignments(benchmark::State& state, std::unique_ptr<engine::SettingsStore> store) {
    engine::EngineConfig cfg;
    cfg.echoLog = false;
    cfg.settings = std::move(store);
    engine::Engine eng(std::move(cfg));
    PersistenceData<int> coins("AppCurrencyModel_Coin", 0);
    int v = 0;
    for (auto _ : state) {
        // Counting up from 1 makes every assignment differ from the value before it.
        coins.SetValue(++v);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PersistenceIntMemory(benchmark::State& state) {
    RunAssignments(state, std::make_unique<engine::MemorySettingsStore>());
}
BENCHMARK(BM_PersistenceIntMemory);

void BM_PersistenceIntSqlite(benchmark::State& state) {
    auto dir =
        std::filesystem::temp_directory_path() / ("lineholds-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::LogSink log;
    log.SetEcho(false);
    auto store = engine::SqliteSettingsStore::Open(dir / "settings.db", log, "bench");
    RunAssignments(state, std::move(store));
    std::filesystem::remove_all(dir);
}
// Wall time, because waiting on the disk is not CPU time.
BENCHMARK(BM_PersistenceIntSqlite)->UseRealTime();

}  // namespace
