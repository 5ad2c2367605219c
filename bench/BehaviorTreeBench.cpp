// Frames of a battle-sized set of behaviour trees, and what building one costs.
// Heap allocations are counted while the timed frames run.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/BehaviorTaskRegistry.h"
#include "engine/BehaviorTree.h"
#include "engine/BehaviorTreeAsset.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

// Stands in for a target finder: no target on two ticks of three.
class BenchFind : public engine::Conditional {
public:
    // "target" is the key in the tree's JSON. Both bench tasks point it at the variable targetObj,
    // so what is set here is what BenchAttack reads.
    void OnLoad(engine::TaskParams& params) override { params.Bind("target", _target); }
    engine::TaskStatus OnUpdate() override {
        // Calls 1 and 2 report Running and call 3 Success. Running rather than failure keeps the
        // sequence waiting on this task.
        if (++_calls % 3 != 0) return engine::TaskStatus::Running;
        // Its own object serves as the target, so no second object is needed and the target lives
        // as long as the tree.
        _target.Set(engine::MakeWeak(&gameObject()));
        return engine::TaskStatus::Success;
    }

private:
    engine::SharedValue<engine::Weak<engine::GameObject>> _target;
    int _calls = 0;
};

class BenchAttack : public engine::Action {
public:
    void OnLoad(engine::TaskParams& params) override { params.Bind("target", _target); }
    engine::TaskStatus OnUpdate() override {
        if (!_target.Get()) return engine::TaskStatus::Running;
        // Clears the shared variable, so the next round has no target until BenchFind sets one
        // again.
        _target.Ref().Reset();
        return engine::TaskStatus::Success;
    }

private:
    engine::SharedValue<engine::Weak<engine::GameObject>> _target;
};

// One round is a find over three ticks, an attack and a wait of 0.05 seconds, three frames at
// 1/60; the Repeater then starts the next. Neither bench task fails, so they give the Selector no
// cause to turn to its second wait.
const char* kCampTree = R"({
  "tickInterval": 0,
  "variables": [{"name": "targetObj", "type": "object"}, {"name": "WaitTime", "type": "float", "value": 0.05}],
  "root": {"type": "Repeater", "children": [
    {"type": "Selector", "children": [
      {"type": "Sequence", "children": [
        {"type": "BenchFind", "target": {"var": "targetObj"}},
        {"type": "BenchAttack", "target": {"var": "targetObj"}},
        {"type": "Wait", "seconds": {"var": "WaitTime"}}]},
      {"type": "Wait", "seconds": 0.1}]}]}
})";

// The tasks are registered under the names the JSON uses, before any tree is built from it.
// `clock` is handed back as a plain pointer into the engine's ownership and must not be used once
// the engine is gone.
std::unique_ptr<engine::Engine> MakeEngine(engine::FakeClock*& clock) {
    engine::BehaviorTaskRegistry::Register<BenchFind>("BenchFind");
    engine::BehaviorTaskRegistry::Register<BenchAttack>("BenchAttack");
    auto c = std::make_unique<engine::FakeClock>();
    clock = c.get();
    engine::EngineConfig cfg;
    cfg.clock = std::move(c);
    cfg.echoLog = false;
    auto eng = std::make_unique<engine::Engine>(std::move(cfg));
    eng->resources().SetOverride("BehaviorTrees/BenchCamp", kCampTree);
    return eng;
}

// One engine frame with `range(0)` trees ticking every frame.
void BM_BehaviorTreeFrame(benchmark::State& state) {
    engine::FakeClock* clock = nullptr;
    auto eng = MakeEngine(clock);
    const int trees = static_cast<int>(state.range(0));
    for (int i = 0; i < trees; ++i) {
        auto* tree = eng->world()
                         .CreateGameObject("camp" + std::to_string(i))
                         ->AddComponent<engine::BehaviorTree>();
        if (!tree->SetAsset("BehaviorTrees/BenchCamp"))
            state.SkipWithError("bench tree did not build");
        tree->EnableBehavior();
    }
    for (int i = 0; i < 10; ++i) {  // starts, awakes and the first waits
        clock->Advance(1.0 / 60.0);
        eng->Tick();
    }
    // Counting begins after the set-up and ten warm-up frames, so the figure covers running trees
    // only.
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) {
        clock->Advance(1.0 / 60.0);
        eng->Tick();
    }
    // Switched off before the counters are filled in and the engine shuts down, as both may
    // allocate.
    bench::CountAllocations(false);
    // One item is one tree in one frame, which makes the item rates of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * trees);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::Allocations()) / static_cast<double>(state.iterations()));
    eng->Shutdown();
}
BENCHMARK(BM_BehaviorTreeFrame)->Arg(1)->Arg(100)->Arg(1000);

// Reading and building one tree asset, as a building does when its template is made.
void BM_BehaviorTreeBuild(benchmark::State& state) {
    engine::FakeClock* clock = nullptr;
    auto eng = MakeEngine(clock);
    // Object and component are made once, outside the loop, and the tree is never enabled. Only
    // SetAsset is measured, from the second iteration on with a tree already in place.
    auto* tree = eng->world().CreateGameObject("camp")->AddComponent<engine::BehaviorTree>();
    bench::ResetAllocations();
    bench::CountAllocations(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree->SetAsset("BehaviorTrees/BenchCamp"));
    }
    bench::CountAllocations(false);
    state.counters["allocs_per_build"] = benchmark::Counter(
        static_cast<double>(bench::Allocations()) / static_cast<double>(state.iterations()));
    eng->Shutdown();
}
BENCHMARK(BM_BehaviorTreeBuild);

}  // namespace
