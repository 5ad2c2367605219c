/*
 * Tasks that steer a behaviour tree and one that waits. Parents run their children through Execute
 * and turn the child's status into their own, where Running asks to be called again on a later
 * tick. Progress kept between ticks is reset in OnStart, so a new run does not see the last one's.
 * The composites and the repeater also check HaltPending between child runs and hand back early,
 * leaving the tree to abort them when the tick ends.
 */
#include "engine/BehaviorTasks.h"

#include <algorithm>
#include <cmath>

#include "engine/BehaviorTreeAsset.h"
#include "engine/Engine.h"

namespace engine {

namespace {
// Frame times are sums of doubles; a deadline met to within this counts as met.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

TaskStatus Sequence::OnUpdate() {
    while (_current < ChildCount()) {
        const TaskStatus s = Child(_current).Execute();
        if (s != TaskStatus::Success) return s;
        ++_current;
        // No further child may start once a stop or restart is waiting. Running also keeps this
        // pass from counting as completed.
        if (HaltPending()) return TaskStatus::Running;
    }
    return TaskStatus::Success;
}

TaskStatus Selector::OnUpdate() {
    while (_current < ChildCount()) {
        const TaskStatus s = Child(_current).Execute();
        if (s != TaskStatus::Failure) return s;
        ++_current;
        if (HaltPending()) return TaskStatus::Running;
    }
    return TaskStatus::Failure;
}

void Parallel::OnAwake() {
    _results.assign(ChildCount(), TaskStatus::Inactive);
}

void Parallel::OnStart() {
    std::fill(_results.begin(), _results.end(), TaskStatus::Inactive);
}

TaskStatus Parallel::OnUpdate() {
    bool allDone = true;
    for (std::size_t i = 0; i < _results.size(); ++i) {
        if (_results[i] == TaskStatus::Success) continue;
        _results[i] = Child(i).Execute();
        if (_results[i] == TaskStatus::Failure) {
            // Children still Running would otherwise stay started with nobody ticking them.
            AbortChildren();
            return TaskStatus::Failure;
        }
        if (_results[i] == TaskStatus::Running) allDone = false;
        if (HaltPending()) return TaskStatus::Running;
    }
    return allDone ? TaskStatus::Success : TaskStatus::Running;
}

TaskStatus Inverter::OnUpdate() {
    switch (Child(0).Execute()) {
        case TaskStatus::Success:
            return TaskStatus::Failure;
        case TaskStatus::Failure:
            return TaskStatus::Success;
        default:
            return TaskStatus::Running;
    }
}

void Repeater::OnLoad(TaskParams& params) {
    _forever = !params.Has("count");
    params.Bind("count", _count);
    bool forever = false;
    params.Read("repeatForever", forever);
    // Without "count" the repeat is endless even if "repeatForever" is false; with one, true
    // overrides it.
    _forever = _forever || forever;
    params.Read("endOnFailure", _endOnFailure);
}

void Repeater::OnStart() {
    _target = std::max(0, _count.Get());
    _done = 0;
    _childSpannedTicks = false;
}

TaskStatus Repeater::OnUpdate() {
    if (!_forever && _done >= _target) return TaskStatus::Success;
    for (;;) {
        const TaskStatus s = Child(0).Execute();
        if (s == TaskStatus::Running) {
            _childSpannedTicks = true;
            return TaskStatus::Running;
        }
        if (s == TaskStatus::Failure && _endOnFailure) return TaskStatus::Failure;
        ++_done;
        if (!_forever && _done >= _target) return TaskStatus::Success;
        // Only a child carried over from an earlier tick is rerun at once, and the flag is then
        // cleared, so one tick makes at most two Execute calls. With a count of 3, an instant
        // child gives Running, Running, Success over three ticks.
        const bool again = _childSpannedTicks && !HaltPending();
        _childSpannedTicks = false;
        if (!again) return TaskStatus::Running;
    }
}

void WaitTask::OnLoad(TaskParams& params) {
    if (!params.Has("seconds")) {
        params.Fail("\"seconds\" is required");
        return;
    }
    params.Bind("seconds", _seconds);
}

void WaitTask::OnStart() {
    float seconds = _seconds.Get();
    // NaN, infinite and negative durations become a wait that is already over.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    _endAt = Engine::Get().time().time() + seconds;
}

TaskStatus WaitTask::OnUpdate() {
    return Engine::Get().time().time() + kTimeEpsilon >= _endAt ? TaskStatus::Success
                                                                : TaskStatus::Running;
}

}  // namespace engine
