// One contact step (Physics2D::Step) over a battle-like crowd: small circles walking
// straight paths at troop speed across a field of static boxes, at the typical
// battle's density (about 1.5 circles per square map unit).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

// Times the physics step alone over a crowd of moving circles and static boxes. A fixed-seed
// generator lays out the same field on every call for a given size; walkers then loop along their
// paths, moved before each step but outside the measured time. Warm-up steps come before the
// allocation counter is switched on.
class Lcg {
public:
    float Next() {
        // The unsigned product wraps at 32 bits by design. Dropping the low 8 bits leaves 24,
        // which a float holds exactly, so the result is at least 0 and below 1.
        _s = _s * 1664525u + 1013904223u;
        return static_cast<float>(_s >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t _s = 12345;
};

struct Walker {
    engine::Transform* transform;
    engine::Vec2 from, to;
    float t;
    float speed;  // share of the path per frame
};

void BM_Physics2DStep(benchmark::State& state) {
    const int circles = static_cast<int>(state.range(0));
    // Integer division: 70 circles get 1 box, 300 get 7 and 20000 get 500.
    const int boxes = circles / 40;
    engine::EngineConfig cfg;
    cfg.clock = std::make_unique<engine::FakeClock>();
    cfg.echoLog = false;
    engine::Engine eng(std::move(cfg));
    auto& world = eng.world();
    // The area grows with the crowd to hold the density: 300 circles need 200 square units, a side
    // of about 14.1.
    const float side = std::sqrt(static_cast<float>(circles) / 1.5f);
    Lcg rnd;
    auto randomPoint = [&] { return engine::Vec2{rnd.Next() * side, rnd.Next() * side}; };
    engine::GameObject* root = world.CreateGameObject("root");
    for (int i = 0; i < boxes; ++i) {
        engine::GameObject* go = world.CreateGameObject("box", root);
        go->transform().SetPosition(randomPoint());
        go->AddComponent<engine::BoxCollider2D>(engine::Vec2{0.8f, 0.8f})->SetCategory(2);
    }
    std::vector<Walker> walkers;
    for (int i = 0; i < circles; ++i) {
        engine::GameObject* go = world.CreateGameObject("circle", root);
        auto* c = go->AddComponent<engine::CircleCollider2D>(0.1f);
        c->SetCategory(4);
        // Names the boxes' category 2 and the circles' own 4.
        c->SetMask(2 | 4);
        const engine::Vec2 a = randomPoint(), b = randomPoint();
        // A path 6 units long gives 0.005, so 200 frames from end to end. The 0.5 floor caps the
        // share at 0.06 and avoids dividing by zero when both points coincide.
        walkers.push_back({&go->transform(), a, b, rnd.Next(),
                           0.03f / std::max(0.5f, engine::Vec2::Distance(a, b))});
    }
    auto move = [&] {
        for (Walker& w : walkers) {
            w.t += w.speed;
            // Jumps back to the start and keeps the overshoot; one subtraction is enough as a
            // frame adds at most 0.06.
            if (w.t > 1) w.t -= 1;
            w.transform->SetPosition(engine::Vec2::Lerp(w.from, w.to, w.t));
        }
    };
    for (int i = 0; i < 30; ++i) {
        move();
        eng.physics().Step();
    }
    bench::ResetAllocations();
    // Counts the whole loop, move() included, unlike the reported time.
    bench::CountAllocations(true);
    for (auto _ : state) {
        move();
        const auto t0 = std::chrono::steady_clock::now();
        eng.physics().Step();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    bench::CountAllocations(false);
    // These describe the last step only, not an average.
    const auto& stats = eng.physics().LastStepStats();
    state.counters["touching"] = static_cast<double>(stats.touchingPairs);
    state.counters["begins"] = static_cast<double>(stats.begins);
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations()) / static_cast<double>(state.iterations());
    eng.Shutdown();
}
BENCHMARK(BM_Physics2DStep)
    ->Arg(70)
    ->Arg(300)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
