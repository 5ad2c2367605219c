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
#include <string>
#include <utility>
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

// Every iteration one frame, timed by the milliseconds `frame` returns; the times in order.
template <class Frame>
std::vector<double> TimedFrames(benchmark::State& state, Frame& frame) {
    std::vector<double> times;
    times.reserve(MeasuredFrames);
    for (auto _ : state) {
        const double ms = frame();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    return times;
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
    const std::vector<double> times = TimedFrames(state, frame);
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
    const std::vector<double> times = TimedFrames(state, frame);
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
    const std::vector<double> times = TimedFrames(state, frame);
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

// The battle's own workload: troops (circles of radius 0.15) walking at troop speed
// along the lines between buildings (boxes of 0.8), 100 to 50,000 troops among 50
// and among 500 buildings, through ours, a plain counting-sort grid and Box2D.
//
// The buildings stand on a jittered square grid, each linked both ways to its grid
// neighbours. A troop walks a line from one building to the next, spread across the
// line by up to a quarter unit in the middle (leaving and reaching buildings at their
// centres), and on arriving takes another line out of that building at random, so
// that troops on a line meet those coming the other way as in battle, and troops
// begin touching buildings. The grid's spacing grows with the troops so that every
// line carries about 1.5 troops per unit of its length at every size (never closer
// than two units): the crowd's density on the lines stays that of a battle, and a
// method linear in troops costs the same per troop at every size.
constexpr float TroopRadius = 0.15f;
constexpr float BuildingSize = 0.8f;
constexpr float TroopsPerUnitOfLine = 1.5f;
constexpr float LaneHalfWidth = 0.25f;
constexpr float MinSpacing = 2.f;
constexpr std::uint32_t BuildingCategory = 1u << 1, TroopCategory = 1u << 2;
constexpr std::uint32_t LinesSeed = 20261225u;

struct Troop {
    float x, y;
    int from, to;
    float walked, length, offset;
};

class LineField {
public:
    LineField(int troops, int buildings) : _rnd(LinesSeed) {
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(buildings))));
        _next.resize(static_cast<std::size_t>(buildings));
        std::size_t links = 0;
        for (int i = 0; i < buildings; ++i) {
            for (const int j : {i + 1, i + columns}) {
                if (j >= buildings || (j == i + 1 && j % columns == 0)) continue;
                _next[static_cast<std::size_t>(i)].push_back(j);
                _next[static_cast<std::size_t>(j)].push_back(i);
                ++links;
            }
        }
        _spacing = std::max(MinSpacing, static_cast<float>(troops) /
                                            (TroopsPerUnitOfLine * static_cast<float>(links)));
        for (int i = 0; i < buildings; ++i) {
            const float jx = _rnd.Range(-0.2f, 0.2f), jy = _rnd.Range(-0.2f, 0.2f);
            _buildings.push_back({(static_cast<float>(i % columns) + jx) * _spacing,
                                  (static_cast<float>(i / columns) + jy) * _spacing});
        }
        _troops.reserve(static_cast<std::size_t>(troops));
        for (int i = 0; i < troops; ++i) {
            Troop t{};
            t.from = _rnd.Range(0, buildings);
            TakeLine(t);
            t.walked = _rnd.Range(0.f, t.length);
            Place(t);
            _troops.push_back(t);
        }
    }
    void Move() {
        for (Troop& t : _troops) {
            t.walked += Speed * Dt;
            if (t.walked >= t.length) {
                t.walked -= t.length;
                t.from = t.to;
                TakeLine(t);
                t.walked = std::min(t.walked, t.length);
            }
            Place(t);
        }
    }
    const std::vector<Troop>& Troops() const { return _troops; }
    const std::vector<engine::Vec2>& Buildings() const { return _buildings; }
    float Spacing() const { return _spacing; }

private:
    void TakeLine(Troop& t) {
        const auto& out = _next[static_cast<std::size_t>(t.from)];
        t.to = out[static_cast<std::size_t>(_rnd.Range(0, static_cast<int>(out.size())))];
        t.length = engine::Vec2::Distance(_buildings[static_cast<std::size_t>(t.from)],
                                          _buildings[static_cast<std::size_t>(t.to)]);
        t.offset = _rnd.Range(-LaneHalfWidth, LaneHalfWidth);
    }
    void Place(Troop& t) const {
        const engine::Vec2 a = _buildings[static_cast<std::size_t>(t.from)];
        const engine::Vec2 b = _buildings[static_cast<std::size_t>(t.to)];
        const engine::Vec2 d = (b - a) * (1.f / t.length);
        const float spread = t.offset * std::min({1.f, t.walked, t.length - t.walked});
        t.x = a.x + d.x * t.walked - d.y * spread;
        t.y = a.y + d.y * t.walked + d.x * spread;
    }

    engine::Random _rnd;
    float _spacing = MinSpacing;
    std::vector<engine::Vec2> _buildings;
    std::vector<std::vector<int>> _next;
    std::vector<Troop> _troops;
};

// A size of the workload: troops, buildings.
using LinesSize = std::pair<int, int>;
LinesSize SizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// What each method took at each size, for the ratios and the growth per troop.
struct LinesRun {
    double oursMs = 0, gridMs = 0, box2dMs = 0;
    std::vector<std::size_t> begins, ends;  // ours, per frame, warm-up included
};
std::map<LinesSize, LinesRun> g_linesRuns;

void BM_LinesOurs(benchmark::State& state) {
    const auto [troops, buildings] = SizeOf(state);
    LineField field(troops, buildings);
    engine::EngineConfig cfg;
    cfg.echoLog = false;
    cfg.clock = std::make_unique<engine::FakeClock>();
    engine::Engine eng(std::move(cfg));
    engine::Physics2D& physics = eng.physics();
    std::size_t touches = 0;
    engine::GameObject* root = eng.world().CreateGameObject("Level");
    for (const engine::Vec2 b : field.Buildings()) {
        engine::GameObject* go = eng.world().CreateGameObject("Camp", root);
        go->transform().SetLocalPosition({b.x, b.y, 0});
        auto* box =
            go->AddComponent<engine::BoxCollider2D>(engine::Vec2{BuildingSize, BuildingSize});
        box->SetCategory(BuildingCategory);
        box->SetMask(TroopCategory);
    }
    std::vector<engine::Transform*> transforms;
    transforms.reserve(static_cast<std::size_t>(troops));
    for (const Troop& t : field.Troops()) {
        engine::GameObject* go = eng.world().CreateGameObject("Troop", root);
        go->transform().SetLocalPosition({t.x, t.y, 0});
        auto* circle = go->AddComponent<engine::CircleCollider2D>(TroopRadius);
        circle->SetCategory(TroopCategory);
        circle->SetMask(TroopCategory | BuildingCategory);
        go->AddComponent<TouchCounter>(touches);
        transforms.push_back(&go->transform());
    }
    LinesRun& run = g_linesRuns[{troops, buildings}];
    run.begins.clear();
    run.ends.clear();
    std::size_t allocations = 0, pairs = 0;
    auto frame = [&] {
        field.Move();
        const auto& all = field.Troops();
        for (std::size_t i = 0; i < all.size(); ++i)
            transforms[i]->SetLocalPosition({all[i].x, all[i].y, 0});
        const std::size_t allocationsBefore = g_allocations;
        const auto t0 = std::chrono::steady_clock::now();
        physics.Step();
        const double ms = MsSince(t0);
        allocations += g_allocations - allocationsBefore;
        run.begins.push_back(physics.LastStepStats().begins);
        run.ends.push_back(physics.LastStepStats().ends);
        pairs += physics.LastStepStats().touchingPairs;
        return ms;
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    allocations = pairs = touches = 0;
    const std::vector<double> times = TimedFrames(state, frame);
    run.oursMs = Median(times);
    std::size_t troopBegins = 0;  // a troop hears each begin it takes part in
    for (std::size_t b = WarmUpFrames; b < run.begins.size(); ++b) troopBegins += run.begins[b];
    if (touches > 2 * troopBegins || touches < troopBegins)
        state.SkipWithError("each begin must reach its troops");
    state.counters["median_ms"] = run.oursMs;
    state.counters["ns_per_troop"] = run.oursMs * 1e6 / troops;
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["begins/frame"] = static_cast<double>(troopBegins) / MeasuredFrames;
    state.counters["pairs"] = static_cast<double>(pairs) / MeasuredFrames;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / MeasuredFrames;
    state.counters["spacing"] = field.Spacing();
}

// The plain method on this workload: every shape in the cell of its centre, on cells
// as wide as the widest shape, so that touching shapes are in the same or adjacent
// cells; the cells hashed into a table about twice the shapes' count (the field is
// mostly empty between the lines) and the shapes counting-sorted into it every
// frame; each shape tested by the filter and our exact test against the later ones
// of its cell and those of the right, upper-left, upper and upper-right cells; the
// sorted touching pairs against the last frame's give the begins and ends.
class HashedGrid {
public:
    struct Shape {
        engine::Shape2D shape;
        std::uint32_t category, mask;
    };
    // Returns how many pairs began and ended touching since the last call.
    std::pair<std::size_t, std::size_t> Update(const std::vector<Shape>& shapes) {
        constexpr float inv = 1.f / BuildingSize;
        const std::size_t n = shapes.size();
        std::uint32_t buckets = 64;
        while (buckets < 2 * n) buckets <<= 1;
        _cell.resize(n);
        _start.assign(buckets + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const engine::Vec2 c = shapes[i].shape.center;
            _cell[i] = {static_cast<std::int32_t>(std::floor(c.x * inv)),
                        static_cast<std::int32_t>(std::floor(c.y * inv))};
            ++_start[Bucket(_cell[i], buckets) + 1];
        }
        for (std::size_t b = 1; b < _start.size(); ++b) _start[b] += _start[b - 1];
        _fill.assign(_start.begin(), _start.end() - 1);
        _sorted.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            _sorted[_fill[Bucket(_cell[i], buckets)]++] = static_cast<std::uint32_t>(i);
        _now.clear();
        auto test = [&](std::uint32_t a, std::uint32_t b) {
            const Shape& sa = shapes[a];
            const Shape& sb = shapes[b];
            if ((sa.category & sb.mask) == 0 || (sb.category & sa.mask) == 0) return;
            if (!sa.shape.Overlaps(sb.shape)) return;
            _now.push_back((std::uint64_t{std::min(a, b)} << 32) | std::max(a, b));
        };
        for (std::size_t i = 0; i < n; ++i) {
            const Cell c = _cell[i];
            const Cell next[5] = {
                c, {c.x + 1, c.y}, {c.x - 1, c.y + 1}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
            for (const Cell& d : next) {
                const std::uint32_t b = Bucket(d, buckets);
                for (std::uint32_t p = _start[b]; p < _start[b + 1]; ++p) {
                    const std::uint32_t j = _sorted[p];
                    if (_cell[j].x != d.x || _cell[j].y != d.y) continue;
                    if (&d == &next[0] && j <= i) continue;  // a cell's own pairs once
                    test(static_cast<std::uint32_t>(i), j);
                }
            }
        }
        std::sort(_now.begin(), _now.end());
        std::size_t begun = 0, ended = 0;
        std::size_t k = 0;
        for (std::uint64_t pair : _now) {
            while (k < _before.size() && _before[k] < pair) {
                ++ended;
                ++k;
            }
            if (k < _before.size() && _before[k] == pair) {
                ++k;
            } else {
                ++begun;
            }
        }
        ended += _before.size() - k;
        _before.swap(_now);
        return {begun, ended};
    }

private:
    struct Cell {
        std::int32_t x, y;
    };
    static std::uint32_t Bucket(Cell c, std::uint32_t buckets) {
        const std::uint32_t h = static_cast<std::uint32_t>(c.x) * 0x9E3779B1u ^
                                static_cast<std::uint32_t>(c.y) * 0x85EBCA77u;
        return (h ^ h >> 16) & (buckets - 1);
    }
    std::vector<Cell> _cell;
    std::vector<std::uint32_t> _start, _fill, _sorted;
    std::vector<std::uint64_t> _now, _before;
};

void BM_LinesCountingSortGrid(benchmark::State& state) {
    const auto [troops, buildings] = SizeOf(state);
    LineField field(troops, buildings);
    std::vector<HashedGrid::Shape> shapes;
    for (const engine::Vec2 b : field.Buildings()) {
        shapes.push_back({{engine::Shape2D::Kind::Box, b, {BuildingSize / 2, BuildingSize / 2}},
                          BuildingCategory,
                          TroopCategory});
    }
    const std::size_t first = shapes.size();
    shapes.resize(first + field.Troops().size(),
                  {{engine::Shape2D::Kind::Circle, {}, {TroopRadius, TroopRadius}},
                   TroopCategory,
                   TroopCategory | BuildingCategory});
    HashedGrid grid;
    LinesRun* ours =
        g_linesRuns.count({troops, buildings}) ? &g_linesRuns[{troops, buildings}] : nullptr;
    std::size_t frameIndex = 0, begins = 0, framesDiffering = 0;
    auto frame = [&] {
        field.Move();
        const auto t0 = std::chrono::steady_clock::now();
        const auto& all = field.Troops();
        for (std::size_t i = 0; i < all.size(); ++i)
            shapes[first + i].shape.center = {all[i].x, all[i].y};
        const auto [begun, ended] = grid.Update(shapes);
        const double ms = MsSince(t0);
        begins += begun;
        if (ours && frameIndex < ours->begins.size())
            framesDiffering += begun != ours->begins[frameIndex] || ended != ours->ends[frameIndex];
        ++frameIndex;
        return ms;
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    begins = 0;
    const std::vector<double> times = TimedFrames(state, frame);
    const double median = Median(times);
    state.counters["median_ms"] = median;
    state.counters["ns_per_troop"] = median * 1e6 / troops;
    state.counters["begins/frame"] = static_cast<double>(begins) / MeasuredFrames;
    if (!ours) return;
    ours->gridMs = median;
    state.counters["ours_over_grid"] = ours->oursMs / median;
    state.counters["frames_differing"] = static_cast<double>(framesDiffering);
    if (framesDiffering != 0) state.SkipWithError("the grid saw other begins or ends than ours");
}

// Box2D on the same walk: buildings static bodies, troops dynamic ones moved by
// SetTransform (timed with the step, as that is where Box2D moves its proxies),
// every fixture a sensor with our categories and masks. Fewer frames at 50,000
// troops, where one of Box2D's takes some 60 ms.
void BM_LinesBox2D(benchmark::State& state) {
    const auto [troops, buildings] = SizeOf(state);
    LineField field(troops, buildings);
    b2World world(b2Vec2(0, 0));
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    BeginCounter listener;
    world.SetContactListener(&listener);
    auto addBody = [&](b2BodyType type, engine::Vec2 at, const b2Shape& shape,
                       std::uint32_t category, std::uint32_t mask) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(at.x, at.y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = true;
        fixture.density = 1;
        fixture.filter.categoryBits = static_cast<std::uint16_t>(category);
        fixture.filter.maskBits = static_cast<std::uint16_t>(mask);
        body->CreateFixture(&fixture);
        return body;
    };
    b2PolygonShape box;
    box.SetAsBox(BuildingSize / 2, BuildingSize / 2);
    box.m_radius = 0;
    for (const engine::Vec2 b : field.Buildings())
        addBody(b2_staticBody, b, box, BuildingCategory, TroopCategory);
    b2CircleShape circle;
    circle.m_radius = TroopRadius;
    std::vector<b2Body*> bodies;
    for (const Troop& t : field.Troops()) {
        bodies.push_back(addBody(b2_dynamicBody, {t.x, t.y}, circle, TroopCategory,
                                 TroopCategory | BuildingCategory));
    }
    auto frame = [&] {
        field.Move();
        const auto& all = field.Troops();
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < all.size(); ++i)
            bodies[i]->SetTransform({all[i].x, all[i].y}, 0);
        world.Step(Dt, 8, 3);
        return MsSince(t0);
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    const std::size_t warmBegins = listener.begins;
    const std::vector<double> times = TimedFrames(state, frame);
    const double median = Median(times);
    state.counters["median_ms"] = median;
    state.counters["ns_per_troop"] = median * 1e6 / troops;
    state.counters["begins/frame"] =
        static_cast<double>(listener.begins - warmBegins) / static_cast<double>(times.size());
    if (!g_linesRuns.count({troops, buildings})) return;
    LinesRun& ours = g_linesRuns[{troops, buildings}];
    ours.box2dMs = median;
    state.counters["ours_over_box2d"] = ours.oursMs / median;
}

void LinesSizes(benchmark::internal::Benchmark* b) {
    for (const int buildings : {50, 500}) {
        for (const int troops : {100, 1000, 5000, 20000, 50000}) b->Args({troops, buildings});
    }
}

BENCHMARK(BM_LinesOurs)
    ->Apply(LinesSizes)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesCountingSortGrid)
    ->Apply(LinesSizes)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
void LinesSizesBelow50000(benchmark::internal::Benchmark* b) {
    for (const int buildings : {50, 500}) {
        for (const int troops : {100, 1000, 5000, 20000}) b->Args({troops, buildings});
    }
}
BENCHMARK(BM_LinesBox2D)
    ->Apply(LinesSizesBelow50000)
    ->Iterations(MeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesBox2D)
    ->Args({50000, 50})
    ->Args({50000, 500})
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The table of the runs above: each method's median per frame and per troop, ours
// over the grid and Box2D, and how the cost per troop grew from 1,000 to 50,000.
void BM_LinesSummary(benchmark::State& state) {
    for (auto _ : state) {
    }
    std::printf("\nTroops walking lines: medians per frame (ns per troop)\n");
    std::printf("%9s %9s %18s %18s %18s %10s %11s\n", "buildings", "troops", "ours", "grid",
                "Box2D", "ours/grid", "ours/Box2D");
    for (const auto& [size, run] : g_linesRuns) {
        auto cell = [&](double ms) {
            char text[32] = "-";
            if (ms > 0)
                std::snprintf(text, sizeof text, "%8.3f ms (%5.0f)", ms, ms * 1e6 / size.first);
            return std::string(text);
        };
        std::printf("%9d %9d %18s %18s %18s %10.3f %11.4f\n", size.second, size.first,
                    cell(run.oursMs).c_str(), cell(run.gridMs).c_str(), cell(run.box2dMs).c_str(),
                    run.gridMs > 0 ? run.oursMs / run.gridMs : 0.0,
                    run.box2dMs > 0 ? run.oursMs / run.box2dMs : 0.0);
    }
    for (const int buildings : {50, 500}) {
        const auto small = g_linesRuns.find({1000, buildings});
        const auto large = g_linesRuns.find({50000, buildings});
        if (small == g_linesRuns.end() || large == g_linesRuns.end()) continue;
        const double ours = (large->second.oursMs / 50000) / (small->second.oursMs / 1000);
        const double grid = large->second.gridMs > 0 && small->second.gridMs > 0
                                ? (large->second.gridMs / 50000) / (small->second.gridMs / 1000)
                                : 0.0;
        std::printf("%d buildings: cost per troop at 50,000 over 1,000: ours %.2f, grid %.2f\n",
                    buildings, ours, grid);
        state.counters["growth_ours_" + std::to_string(buildings)] = ours;
    }
}
BENCHMARK(BM_LinesSummary)->Iterations(1);

}  // namespace
