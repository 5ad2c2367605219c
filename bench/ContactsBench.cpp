// Begin contacts of troop-sized sensor boxes on a seeded random walk, through our
// Physics2D, through a plain counting-sort grid rebuilt every frame (1,000 to 20,000
// boxes) and through Box2D 2.4.1 (5,000 and 20,000 boxes).
//
// Both sides replay the same walk from the same seed, ours first so that Box2D's run
// can compare frame by frame; one benchmark iteration is one frame. Ours: the boxes'
// transforms are moved untimed (a game's tweens do that), then Physics2D::Step is
// timed and its allocations counted. Box2D: dynamic bodies with one sensor fixture
// each, no gravity, sleeping and continuous collision off; SetTransform for every
// body and World::Step are timed together, as SetTransform is where Box2D moves its
// broad-phase proxies. Its polygons get no skin radius, so both sides test the same
// exact boxes. Box2D's own begin count still differs by a few: its overlap test takes
// shapes closer than ten float epsilons (about 1e-6) as touching, so a pair coming
// within a float step of touching begins a frame early there. Judged by our exact
// test at the same step, the pairs Box2D keeps give our count in every frame.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Random.h"

namespace {

std::size_t g_allocations = 0;

}  // namespace

// GCC pairs the replaced operators with the built-in ones it knows and objects to free().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float FieldWidth = 20, FieldHeight = 36;
constexpr float BoxSize = 0.3f;
constexpr float Speed = 1.8f;  // a troop's walking speed, map units per second
constexpr float Dt = 1.f / 60.f;
constexpr int WarmUpFrames = 30;
constexpr int MeasuredFrames = 300;

struct Walker {
    float x, y, heading;
};

// A seeded random walk that turns a little every frame and bounces off the field's edges.
class Crowd {
public:
    Crowd(int count, std::uint32_t seed) : _rnd(seed) {
        _walkers.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            _walkers.push_back({_rnd.Range(Half, FieldWidth - Half),
                                _rnd.Range(Half, FieldHeight - Half), _rnd.Range(0.f, 6.2831853f)});
        }
    }
    void Move() {
        for (Walker& w : _walkers) {
            w.heading += _rnd.Range(-0.4f, 0.4f);
            w.x += std::cos(w.heading) * Speed * Dt;
            w.y += std::sin(w.heading) * Speed * Dt;
            if (w.x < Half || w.x > FieldWidth - Half) {
                w.x = std::clamp(w.x, Half, FieldWidth - Half);
                w.heading = 3.1415927f - w.heading;
            }
            if (w.y < Half || w.y > FieldHeight - Half) {
                w.y = std::clamp(w.y, Half, FieldHeight - Half);
                w.heading = -w.heading;
            }
        }
    }
    const std::vector<Walker>& Walkers() const { return _walkers; }

private:
    static constexpr float Half = BoxSize / 2;
    engine::Random _rnd;
    std::vector<Walker> _walkers;
};

constexpr std::uint32_t Seed = 20240601u;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// On every troop, as the battle's troops carry their contact handler.
struct TouchCounter : engine::Component {
    explicit TouchCounter(std::size_t& counter) : count(counter) {}
    void OnTriggerEnter2D(engine::Collider2D&) override { ++count; }
    std::size_t& count;
};

// What our run saw at each size, for the Box2D run on the same walk to compare with.
struct OurRun {
    double medianMs = 0;
    std::vector<std::size_t> begins;  // per frame, warm-up included
};
std::map<int, OurRun> g_ourRuns;

void BM_ContactsOurs(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count, Seed);
    engine::EngineConfig cfg;
    cfg.echoLog = false;
    cfg.clock = std::make_unique<engine::FakeClock>();
    engine::Engine eng(std::move(cfg));
    engine::Physics2D& physics = eng.physics();
    std::size_t touches = 0;
    // Troops walk under a shared node, as the battle's do.
    engine::GameObject* root = eng.world().CreateGameObject("Troops");
    std::vector<engine::Transform*> transforms;
    transforms.reserve(static_cast<std::size_t>(count));
    for (const Walker& w : crowd.Walkers()) {
        engine::GameObject* go = eng.world().CreateGameObject("Troop", root);
        go->transform().SetLocalPosition({w.x, w.y, 0});
        go->AddComponent<engine::BoxCollider2D>(engine::Vec2{BoxSize, BoxSize})->SetIsTrigger(true);
        go->AddComponent<TouchCounter>(touches);
        transforms.push_back(&go->transform());
    }

    OurRun run;
    run.begins.reserve(WarmUpFrames + MeasuredFrames);
    std::size_t allocations = 0, pairs = 0;
    auto frame = [&] {
        crowd.Move();
        const auto& walkers = crowd.Walkers();
        for (std::size_t i = 0; i < walkers.size(); ++i)
            transforms[i]->SetLocalPosition({walkers[i].x, walkers[i].y, 0});
        const std::size_t allocationsBefore = g_allocations;
        const auto t0 = std::chrono::steady_clock::now();
        physics.Step();
        const double ms = MsSince(t0);
        allocations += g_allocations - allocationsBefore;
        run.begins.push_back(physics.LastStepStats().begins);
        pairs += physics.LastStepStats().touchingPairs;
        return ms;
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    allocations = pairs = 0;
    std::vector<double> times;
    times.reserve(MeasuredFrames);
    for (auto _ : state) {
        const double ms = frame();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    run.medianMs = Median(times);
    // The quickest frame shows what a change did when other work shares the machine.
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    std::size_t begins = 0;
    for (std::size_t b : run.begins) begins += b;
    if (touches != 2 * begins) state.SkipWithError("each begin must reach both troops");
    state.counters["median_ms"] = run.medianMs;
    state.counters["begins"] = static_cast<double>(begins);
    state.counters["pairs"] = static_cast<double>(pairs) / MeasuredFrames;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / MeasuredFrames;
    g_ourRuns[count] = std::move(run);
}

BENCHMARK(BM_ContactsOurs)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The plain method as a yardstick: a uniform grid of cells one box wide rebuilt every
// frame by a counting sort, each box tested against the boxes of its own and the next
// cells, the sorted touching pairs compared with the last frame's for the begins.
class CountingSortGrid {
public:
    // Returns how many pairs began touching since the last call.
    std::size_t Update(const std::vector<Walker>& walkers) {
        constexpr float half = BoxSize / 2;
        const std::size_t n = walkers.size();
        _cellOf.resize(n);
        _start.assign(Columns * Rows + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const int cx = std::clamp(static_cast<int>(walkers[i].x / BoxSize), 0, Columns - 1);
            const int cy = std::clamp(static_cast<int>(walkers[i].y / BoxSize), 0, Rows - 1);
            _cellOf[i] = static_cast<std::uint32_t>(cy * Columns + cx);
            ++_start[_cellOf[i] + 1];
        }
        for (std::size_t c = 1; c < _start.size(); ++c) _start[c] += _start[c - 1];
        _fill.assign(_start.begin(), _start.end() - 1);
        _sorted.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            _sorted[_fill[_cellOf[i]]++] = static_cast<std::uint32_t>(i);
        _now.clear();
        auto touch = [&](std::uint32_t a, std::uint32_t b) {
            const Walker& wa = walkers[a];
            const Walker& wb = walkers[b];
            if (wa.x - half > wb.x + half || wb.x - half > wa.x + half ||
                wa.y - half > wb.y + half || wb.y - half > wa.y + half)
                return;
            _now.push_back((std::uint64_t{std::min(a, b)} << 32) | std::max(a, b));
        };
        for (int cy = 0; cy < Rows; ++cy) {
            for (int cx = 0; cx < Columns; ++cx) {
                const std::uint32_t cell = static_cast<std::uint32_t>(cy * Columns + cx);
                for (std::uint32_t p = _start[cell]; p < _start[cell + 1]; ++p) {
                    for (std::uint32_t q = p + 1; q < _start[cell + 1]; ++q)
                        touch(_sorted[p], _sorted[q]);
                    // The right, upper-left, upper and upper-right cells: each pair once.
                    const int next[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
                    for (const auto& d : next) {
                        const int nx = cx + d[0], ny = cy + d[1];
                        if (nx < 0 || nx >= Columns || ny >= Rows) continue;
                        const std::uint32_t other = static_cast<std::uint32_t>(ny * Columns + nx);
                        for (std::uint32_t q = _start[other]; q < _start[other + 1]; ++q)
                            touch(_sorted[p], _sorted[q]);
                    }
                }
            }
        }
        std::sort(_now.begin(), _now.end());
        std::size_t begun = 0;
        auto before = _before.begin();
        for (std::uint64_t pair : _now) {
            while (before != _before.end() && *before < pair) ++before;
            begun += before == _before.end() || *before != pair;
        }
        _before.swap(_now);
        return begun;
    }

private:
    static constexpr int Columns = static_cast<int>(FieldWidth / BoxSize) + 1;
    static constexpr int Rows = static_cast<int>(FieldHeight / BoxSize) + 1;
    std::vector<std::uint32_t> _cellOf, _start, _fill, _sorted;
    std::vector<std::uint64_t> _now, _before;
};

void BM_ContactsCountingSortGrid(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count, Seed);
    CountingSortGrid grid;
    const OurRun* ours = g_ourRuns.count(count) ? &g_ourRuns[count] : nullptr;
    std::size_t frameIndex = 0, begins = 0, framesDiffering = 0;
    auto frame = [&] {
        crowd.Move();
        const auto t0 = std::chrono::steady_clock::now();
        const std::size_t begun = grid.Update(crowd.Walkers());
        const double ms = MsSince(t0);
        begins += begun;
        if (ours && frameIndex < ours->begins.size())
            framesDiffering += begun != ours->begins[frameIndex];
        ++frameIndex;
        return ms;
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    std::vector<double> times;
    times.reserve(MeasuredFrames);
    for (auto _ : state) {
        const double ms = frame();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double median = Median(times);
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["begins"] = static_cast<double>(begins);
    if (!ours) return;
    state.counters["ours_over_grid"] = ours->medianMs / median;
    state.counters["frames_differing"] = static_cast<double>(framesDiffering);
    std::printf(
        "%d boxes: ours %.3f ms, counting-sort grid %.3f ms per frame (medians), "
        "ours/grid %.3f; %zu frames with other begin counts\n",
        count, ours->medianMs, median, ours->medianMs / median, framesDiffering);
}
BENCHMARK(BM_ContactsCountingSortGrid)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct BeginCounter : b2ContactListener {
    void BeginContact(b2Contact*) override { ++begins; }
    std::size_t begins = 0;
};

// The touching pairs among Box2D's contacts by our test of the exact boxes at the
// same positions: what Box2D's broad phase found, judged the way we judge it.
class ExactPairs {
public:
    // Returns how many pairs began touching since the last call.
    std::size_t Update(b2World& world, const std::vector<Walker>& walkers) {
        _now.clear();
        constexpr float half = BoxSize / 2;
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            const auto a =
                static_cast<std::uint32_t>(c->GetFixtureA()->GetBody()->GetUserData().pointer);
            const auto b =
                static_cast<std::uint32_t>(c->GetFixtureB()->GetBody()->GetUserData().pointer);
            const Walker& wa = walkers[a];
            const Walker& wb = walkers[b];
            if (wa.x - half > wb.x + half || wb.x - half > wa.x + half ||
                wa.y - half > wb.y + half || wb.y - half > wa.y + half) {
                continue;
            }
            _now.push_back((std::uint64_t{std::min(a, b)} << 32) | std::max(a, b));
        }
        std::sort(_now.begin(), _now.end());
        std::size_t begun = 0;
        auto before = _before.begin();
        for (std::uint64_t pair : _now) {
            while (before != _before.end() && *before < pair) ++before;
            begun += before == _before.end() || *before != pair;
        }
        _before.swap(_now);
        return begun;
    }

private:
    std::vector<std::uint64_t> _now, _before;
};

void BM_ContactsBox2D(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count, Seed);
    b2World world(b2Vec2(0, 0));
    world.SetAllowSleeping(false);      // bodies moved by SetTransform would never wake
    world.SetContinuousPhysics(false);  // sensors need no time of impact
    BeginCounter listener;
    world.SetContactListener(&listener);
    std::vector<b2Body*> bodies;
    bodies.reserve(static_cast<std::size_t>(count));
    for (const Walker& w : crowd.Walkers()) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(w.x, w.y);
        def.userData.pointer = bodies.size();
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(BoxSize / 2, BoxSize / 2);
        box.m_radius = 0;  // no skin: the same exact boxes as ours
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.isSensor = true;
        fixture.density = 1;
        body->CreateFixture(&fixture);
        bodies.push_back(body);
    }

    const OurRun* ours = g_ourRuns.count(count) ? &g_ourRuns[count] : nullptr;
    ExactPairs exact;
    std::size_t frameIndex = 0, begins = 0, exactBegins = 0, framesDiffering = 0,
                exactFramesDiffering = 0;
    auto frame = [&] {
        crowd.Move();
        const auto& walkers = crowd.Walkers();
        const std::size_t before = listener.begins;
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < walkers.size(); ++i)
            bodies[i]->SetTransform({walkers[i].x, walkers[i].y}, 0);
        world.Step(Dt, 8, 3);
        const double ms = MsSince(t0);
        const std::size_t theirs = listener.begins - before;
        const std::size_t theirsExact = exact.Update(world, walkers);
        begins += theirs;
        exactBegins += theirsExact;
        if (ours && frameIndex < ours->begins.size()) {
            framesDiffering += theirs != ours->begins[frameIndex];
            exactFramesDiffering += theirsExact != ours->begins[frameIndex];
        }
        ++frameIndex;
        return ms;
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    std::vector<double> times;
    times.reserve(MeasuredFrames);
    for (auto _ : state) {
        const double ms = frame();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double median = Median(times);
    state.counters["median_ms"] = median;
    state.counters["begins"] = static_cast<double>(begins);
    state.counters["exact_begins"] = static_cast<double>(exactBegins);
    if (!ours) return;
    std::size_t ourBegins = 0;
    for (std::size_t b : ours->begins) ourBegins += b;
    state.counters["ours_over_box2d"] = ours->medianMs / median;
    state.counters["frames_differing"] = static_cast<double>(framesDiffering);
    state.counters["exact_frames_differing"] = static_cast<double>(exactFramesDiffering);
    std::printf(
        "%d boxes: ours %.3f ms, Box2D %.3f ms per frame (medians), ours/Box2D %.3f; begin "
        "contacts "
        "ours %zu, Box2D %zu (%zu frames differ), Box2D's pairs by our exact test %zu (%zu frames "
        "differ)\n",
        count, ours->medianMs, median, ours->medianMs / median, ourBegins, begins, framesDiffering,
        exactBegins, exactFramesDiffering);
}
BENCHMARK(BM_ContactsBox2D)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
