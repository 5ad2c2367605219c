#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/BehaviorTask.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SharedVariables.h"

namespace engine {

// Runs one behaviour tree for its game object. The tree is built from an asset
// when it is set and starts off; EnableBehavior switches it on, after which it is
// ticked from Update every TickInterval seconds of game time (0: every frame).
// Nothing is allocated per tick: every task exists from the moment the tree is built.
class BehaviorTree : public Component {
public:
    BehaviorTree();
    ~BehaviorTree() override;

    // Reads and builds the tree at a resource path ("BehaviorTrees/CampTree"); takes
    // the asset's tick interval and variables. A bad asset logs one line and leaves
    // the component without a tree, on which switching on does nothing.
    bool SetAsset(const std::string& path);
    const std::string& AssetPath() const { return _assetPath; }
    bool HasTree() const { return _root != nullptr; }
    // Null without a tree.
    Task* Root() const { return _root.get(); }

    // Starts from the root; the tasks get OnAwake the first time. Does nothing while
    // already on, so a running tree keeps its place.
    void EnableBehavior();
    // Ends the running tasks (with OnEnd) and stops ticking.
    void DisableBehavior();
    // On and not finished.
    bool IsRunning() const { return _state == State::Running; }
    // Result of the last completed pass from the root; Inactive before the first.
    TaskStatus Status() const { return _status; }

    float TickInterval() const { return _tickInterval; }
    void SetTickInterval(float seconds);
    // When true, a completed pass starts over from the root on the next tick;
    // otherwise the tree finishes and stays off until switched on again.
    bool RestartWhenComplete() const { return _restartWhenComplete; }
    void SetRestartWhenComplete(bool restart) { _restartWhenComplete = restart; }

    // One tick at once, whatever the interval; ignored while off.
    void Tick();
    std::uint64_t TickCount() const { return _tickCount; }

    SharedVariables& Variables() { return _variables; }
    const SharedVariables& Variables() const { return _variables; }
    // Only variables the asset declares, with their declared type; a miss logs a warning.
    template <class V>
    bool SetVariable(std::string_view name, V&& value) {
        if (_variables.Set(name, std::forward<V>(value))) return true;
        ReportVariableMiss(name);
        return false;
    }
    template <class T>
    std::optional<T> GetVariable(std::string_view name) const {
        return _variables.Get<T>(name);
    }

    // True while a switch asked for during a tick waits for that tick to end.
    bool HaltPending() const { return _deferred != Deferred::None; }

    // Raised with the result each time a pass from the root completes.
    Event<TaskStatus> OnBehaviorEnd;

    void Update() override;

private:
    enum class State { Off, Running, Finished };
    enum class Deferred { None, Stop, Restart };
    void Begin();
    void Halt();
    void ReportVariableMiss(std::string_view name) const;

    std::string _assetPath;
    SharedVariables _variables;
    std::unique_ptr<Task> _root;  // declared after the variables its tasks point into
    State _state = State::Off;
    Deferred _deferred = Deferred::None;
    TaskStatus _status = TaskStatus::Inactive;
    float _tickInterval = 0;
    bool _restartWhenComplete = false;
    bool _awoken = false;
    bool _ticking = false;
    double _nextTickAt = -std::numeric_limits<double>::infinity();
    std::uint64_t _tickCount = 0;
};

}  // namespace engine
