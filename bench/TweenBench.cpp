// Cost of the tween pass per running tween per frame, and the heap allocations a
// frame makes once every tween has started (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/IAlpha.h"
#include "engine/Tween.h"

namespace {
// A plain tally with no other data hanging on it, so relaxed ordering is enough here and at each
// read.
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// Out of line: inlined into a new-expression, GCC takes the free() for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    // Forwards to the single-object form, so an array is counted once and shares its failure
    // handling.
    return ::operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    // The storage came from malloc, so each form of delete here has to hand it back to free.
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::Ease;
using engine::LoopType;

struct Fader final : engine::IAlpha {
    float Alpha() const override { return a; }
    void SetAlpha(float v) override { a = v; }
    float a = 1;
};

// Endless loops keep every tween running for as long as the benchmark measures.
void MakeTween(engine::TweenManager& tw, engine::GameObject& go, int kind, Fader& alpha,
               float& value) {
    // A call must leave exactly one tween that ActiveCount sees, because RunFrames compares that
    // count with its number of calls.
    switch (kind) {
        case 0:
            tw.Move(go.transform(), {10, 5, 0}, 2.f).SetLoops(-1, LoopType::Yoyo);
            break;
        case 1:
            tw.Scale(go.transform(), 2.f, 1.5f)
                .SetEase(Ease::InOutCubic)
                .SetLoops(-1, LoopType::Yoyo);
            break;
        case 2:
            tw.Fade(alpha, 0.f, 1.f).SetLoops(-1, LoopType::Yoyo);
            break;
        case 3:
            // Both callbacks hold a reference to the caller's float, so the float must stay at its
            // address while the tween runs.
            tw.To([&value] { return value; }, [&value](float x) { value = x; }, 100.f, 3.f)
                .SetLoops(-1);
            break;
        case 4:
            tw.Shake(go.transform(), 1.f, {.strength = {0.1f, 0.1f, 0}, .vibrato = 20})
                .SetLoops(-1);
            break;
        default:
            tw.Sequence()
                .Append(tw.MoveLocal(go.transform(), {1, 0, 0}, 0.5f).SetEase(Ease::OutCirc))
                .AppendInterval(0.3f)
                .Append(tw.MoveLocal(go.transform(), {0, 2, 0}, 0.5f))
                .Join(tw.Scale(go.transform(), 1.2f, 0.25f))
                .AppendCallback([&value] { value += 1; })
                .SetLoops(-1);
            break;
    }
}

// Sets up `count` endless tweens, lets them start, then times whole engine ticks. Two allocation
// tallies are kept apart: one for making the tweens, one for the timed frames.
void RunFrames(benchmark::State& state, bool mixed) {
    const int count = static_cast<int>(state.range(0));
    auto clock = std::make_unique<engine::FakeClock>();
    // Taken before the pointer is moved away: ownership passes on through the config, but the
    // clock object stays where it is and can still be advanced from here.
    engine::FakeClock& fake = *clock;
    engine::EngineConfig cfg;
    cfg.clock = std::move(clock);
    cfg.echoLog = false;
    engine::Engine eng(std::move(cfg));
    // Sized once and not grown afterwards, since the tweens keep references to the elements.
    std::vector<Fader> alphas(static_cast<std::size_t>(count));
    std::vector<float> values(static_cast<std::size_t>(count));
    std::uint64_t creationAllocations = 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = eng.world().CreateGameObject("tweened");
        // Read after the object is created, so that only what MakeTween allocates goes into the
        // creation figure.
        const std::uint64_t mark = g_allocations.load(std::memory_order_relaxed);
        // For 1000 mixed tweens, i % 6 gives kinds 0 to 3 167 tweens each and kinds 4 and 5 166
        // each.
        MakeTween(eng.tweens(), *go, mixed ? i % 6 : 0, alphas[static_cast<std::size_t>(i)],
                  values[static_cast<std::size_t>(i)]);
        creationAllocations += g_allocations.load(std::memory_order_relaxed) - mark;
    }
    // Past the creation frame and the clock's first, empty frame: every tween has started.
    for (int i = 0; i < 3; ++i) {
        fake.Advance(1.0 / 60.0);
        eng.Tick();
    }
    // Read after the warm-up ticks, so the cost of starting tweens stays out of the per-frame
    // figure.
    const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        fake.Advance(1.0 / 60.0);
        eng.Tick();
    }
    const std::uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
    // A tween that ended would still be counted in the divisor below and make the rest look
    // cheaper.
    if (eng.tweens().ActiveCount() != static_cast<std::size_t>(count))
        state.SkipWithError("tweens ended early");
    const double tweenFrames = static_cast<double>(state.iterations()) * count;
    state.SetItemsProcessed(static_cast<std::int64_t>(tweenFrames));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Pool growth and callbacks too big to sit inside a std::function.
    state.counters["allocs_per_new_tween"] = static_cast<double>(creationAllocations) / count;
    // The rate divides by the measured time and the inversion turns it over: 500 frames of 1000
    // tweens in 0.05 s are 500,000 tween-frames, or 100 ns each.
    state.counters["time_per_tween"] =
        benchmark::Counter(tweenFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenMoves(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_TweenMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Moves, scales, fades, value changes, shakes and sequences in equal shares.
void BM_TweenMixed(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_TweenMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
