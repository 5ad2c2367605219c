/*
 * Owns a built tree and drives it through the states Off, Running and Finished. SetAsset swaps in
 * a new root and variables, EnableBehavior enters Running, and Update calls Tick when the interval
 * is due. While the root executes, _ticking is set and stop or restart requests are only noted in
 * _deferred. Tick applies them after the root returns, so tasks are not aborted from inside their
 * own call.
 */
#include "engine/BehaviorTree.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/BehaviorTreeAsset.h"
#include "engine/Engine.h"

namespace engine {

namespace {
constexpr double kTickEpsilon = 1e-6;

std::string AssetFileName(const std::string& path) {
    return std::filesystem::path(path).has_extension() ? path : path + ".json";
}
}  // namespace

BehaviorTree::BehaviorTree() = default;
BehaviorTree::~BehaviorTree() = default;

bool BehaviorTree::SetAsset(const std::string& path) {
    auto& eng = Engine::Get();
    const std::string file = AssetFileName(path);
    if (_ticking) {
        eng.log().Write(LogType::Error,
                        file + ": a behaviour tree cannot be replaced while it ticks");
        return false;
    }
    // Must come before the reset, since Halt calls into the root. The root then goes before the
    // variables its tasks point into.
    if (_state == State::Running) Halt();
    _root.reset();
    _variables.Clear();
    _state = State::Off;
    _deferred = Deferred::None;
    _status = TaskStatus::Inactive;
    _awoken = false;
    _assetPath = path;

    auto text = eng.resources().LoadText(path);
    if (!text) {
        eng.log().Write(LogType::Error, file + ": behaviour tree asset not found");
        return false;
    }
    const auto doc = eng.resources().ParseCached(path, *text, file);
    if (!doc) return false;
    auto built = BehaviorTreeAsset::Build(*doc, file, *this, _variables, eng.log());
    if (!built) {
        _variables.Clear();
        return false;
    }
    _root = std::move(built->root);
    _tickInterval = built->tickInterval;
    // An asset that leaves this out keeps the component's current setting, whereas the interval is
    // replaced each time.
    if (built->restartWhenComplete) _restartWhenComplete = *built->restartWhenComplete;
    return true;
}

void BehaviorTree::SetTickInterval(float seconds) {
    _tickInterval = std::isfinite(seconds) && seconds > 0 ? seconds : 0.f;
}

void BehaviorTree::EnableBehavior() {
    if (!_root) return;
    if (_ticking) {
        // Only a stop asked for earlier in this tick turns into a restart; otherwise the tree is
        // already on and keeps its place.
        if (_deferred == Deferred::Stop) _deferred = Deferred::Restart;
        return;
    }
    if (_state == State::Running) return;
    Begin();
}

void BehaviorTree::DisableBehavior() {
    if (_ticking) {
        _deferred = Deferred::Stop;
        return;
    }
    if (_state == State::Running) Halt();
    _state = State::Off;
}

void BehaviorTree::Begin() {
    _state = State::Running;
    // Makes the next Update tick at once, whatever the interval.
    _nextTickAt = -std::numeric_limits<double>::infinity();
    if (!_awoken) {
        _awoken = true;
        _root->AwakeTree();
    }
}

void BehaviorTree::Halt() {
    _root->Abort();
    _state = State::Off;
}

void BehaviorTree::Update() {
    if (_state != State::Running) return;
    if (_tickInterval > 0) {
        const double now = Engine::Get().time().time();
        if (now + kTickEpsilon < _nextTickAt) return;
        // Keep the cadence of the first tick; after a stall, skip the missed ticks.
        const double next = _nextTickAt + _tickInterval;
        // With an interval of 0.5, a first tick at 10.0 sets 10.5. A frame at 10.52 sets 11.0, not
        // 11.02, and a stall until 12.3 sets 12.8.
        _nextTickAt = next > now + kTickEpsilon ? next : now + _tickInterval;
    }
    Tick();
}

void BehaviorTree::Tick() {
    if (!_root || _state != State::Running || _ticking) return;
    _ticking = true;
    const TaskStatus result = _root->Execute();
    _ticking = false;
    ++_tickCount;

    // Cleared before Halt and Begin run, so the request is applied once.
    const Deferred deferred = std::exchange(_deferred, Deferred::None);
    const bool completed = result != TaskStatus::Running;
    if (completed) {
        _status = result;
        if (!_restartWhenComplete) _state = State::Finished;
    }
    if (deferred != Deferred::None) {
        Halt();
        if (deferred == Deferred::Restart) Begin();
    }
    // Raised last, when the state has settled and _ticking is off, so a handler can switch the
    // tree on or off directly.
    if (completed) OnBehaviorEnd.Invoke(result);
}

void BehaviorTree::ReportVariableMiss(std::string_view name) const {
    const SharedVariable* v = _variables.Find(name);
    std::string line = "BehaviorTree on " + gameObject().Name() + ": ";
    if (v) {
        line += "variable \"" + std::string(name) + "\" is " + SharedVariableTypeName(v->Type()) +
                ", the value was not set";
    } else {
        line += "no variable \"" + std::string(name) + "\" in " + AssetFileName(_assetPath);
    }
    Engine::Get().log().Write(LogType::Warning, line);
}

}  // namespace engine
