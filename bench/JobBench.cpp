// Frame cost of many live jobs, the cost of making one, and heap allocations of both.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/Engine.h"
#include "framework/Job.h"
#include "framework/JobManager.h"
#include "framework/JobUtils.h"
#include "framework/StaticReset.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// GCC sees malloc and free meet through the inlined replacements and takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kJobs = 10'000;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kLongDelay = 1.0e6f;  // keeps the delayed tasks waiting for the whole run

struct BenchEngine {
    engine::FakeClock* clock = nullptr;
    std::unique_ptr<engine::Engine> eng;
    // Each run of a benchmark makes its own engine: forget the singletons of the last one.
    BenchEngine() {
        Tessel::StaticReset::ResetAll();
        auto c = std::make_unique<engine::FakeClock>();
        clock = c.get();
        engine::EngineConfig cfg;
        cfg.clock = std::move(c);
        cfg.echoLog = false;
        eng = std::make_unique<engine::Engine>(std::move(cfg));
    }
    ~BenchEngine() {
        eng.reset();
        Tessel::StaticReset::ResetAll();
    }
    void Frame() {
        clock->Advance(kFrame);
        eng->Tick();
    }
};

engine::Routine EveryFrame() {
    for (;;) co_await engine::Wait::NextFrame();
}

void BM_FrameWithDelayedTasks(benchmark::State& state) {
    BenchEngine b;
    for (int i = 0; i < kJobs; ++i) JobUtils::Delay(kLongDelay, [] {});
    for (int i = 0; i < 3; ++i) b.Frame();  // every driver is now waiting on its delay
    if (b.eng->scheduler().Count() != kJobs) state.SkipWithError("the jobs did not start");
    const long long before = g_allocations.load();
    for (auto _ : state) b.Frame();
    const long long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_FrameWithDelayedTasks)->Unit(benchmark::kMicrosecond);

// Jobs that take a step every frame, for comparison with the waiting ones.
void BM_FrameWithSteppingJobs(benchmark::State& state) {
    BenchEngine b;
    for (int i = 0; i < kJobs; ++i) Job::Make(EveryFrame());
    for (int i = 0; i < 3; ++i) b.Frame();
    if (b.eng->scheduler().Count() != kJobs) state.SkipWithError("the jobs did not start");
    const long long before = g_allocations.load();
    for (auto _ : state) b.Frame();
    const long long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithSteppingJobs)->Unit(benchmark::kMicrosecond);

void BM_CreateDelayedTask(benchmark::State& state) {
    BenchEngine b;
    b.Frame();
    JobManager* manager = JobManager::Instance();
    if (!manager) {
        state.SkipWithError("no JobManager");
        return;
    }
    long long allocations = 0;
    long long made = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(JobUtils::Delay(kLongDelay, [] {}));
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if (++made % kJobs == 0) {
            // Bounded memory: drop the batch outside the timed region.
            state.PauseTiming();
            manager->StopAll();
            b.Frame();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_job"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CreateDelayedTask);

}  // namespace
