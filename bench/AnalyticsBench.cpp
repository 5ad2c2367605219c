// Cost of one analytics event through the hub: all three services writing their
// line, services that drop it, and a run that keeps no files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Engine.h"
#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "services/StaticModule.h"

namespace {

namespace fs = std::filesystem;

// Writing starts the services and sets a folder, NotStarted only sets the folder, NoFolder does
// neither.
enum class Services { Writing, NotStarted, NoFolder };

void RunEvents(benchmark::State& state, Services services) {
    engine::EngineConfig cfg;
    cfg.echoLog = false;
    cfg.clock = std::make_unique<engine::FakeClock>();
    engine::Engine eng(std::move(cfg));
    // The process id keeps benchmark runs going on at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("lineholds-bench-analytics-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Service state is static and outlives the engine, so a start made by an earlier benchmark
    // would otherwise carry over into the NotStarted case.
    platform::FirebaseApp::Reset();
    platform::FB::Reset();
    if (services != Services::NoFolder) platform::EventLogFile::SetFolder(dir);
    if (services == Services::Writing) {
        platform::FirebaseApp::CheckAndFixDependenciesAsync({});
        platform::FB::Init();
        // One frame runs before timing begins, keeping its cost out of the measurement.
        eng.Tick();
    }
    int level = 0;
    for (auto _ : state) {
        // The level rises with each pass, so successive events differ.
        StaticModule::FailedStage(++level, "Fail");
    }
    state.SetItemsProcessed(state.iterations());
    // The folder is unset before it is deleted, so the log no longer points at it.
    platform::EventLogFile::SetFolder({});
    platform::FirebaseAnalytics::Reset();
    platform::FB::Reset();
    platform::AppsFlyer::Reset();
    platform::FirebaseApp::Reset();
    fs::remove_all(dir);
}

void BM_AnalyticsEventToThreeFiles(benchmark::State& state) {
    RunEvents(state, Services::Writing);
}
// Real time includes waiting on file writes, which CPU time would leave out.
BENCHMARK(BM_AnalyticsEventToThreeFiles)->UseRealTime();

// Firebase and Facebook not started: only the AppsFlyer line is written.
void BM_AnalyticsEventBeforeSdkStart(benchmark::State& state) {
    RunEvents(state, Services::NotStarted);
}
BENCHMARK(BM_AnalyticsEventBeforeSdkStart)->UseRealTime();

void BM_AnalyticsEventWithoutFolder(benchmark::State& state) {
    RunEvents(state, Services::NoFolder);
}
BENCHMARK(BM_AnalyticsEventWithoutFolder);

}  // namespace
