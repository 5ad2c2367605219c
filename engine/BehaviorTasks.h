#pragma once
#include <vector>

#include "engine/BehaviorTask.h"
#include "engine/SharedVariables.h"

namespace engine {

// Runs its children in order until one fails. A running child is resumed on the
// next tick; the ones before it are not asked again.
class Sequence : public Composite {
public:
    void OnStart() override { _current = 0; }
    TaskStatus OnUpdate() override;

private:
    std::size_t _current = 0;
};

// Runs its children in order until one succeeds.
class Selector : public Composite {
public:
    void OnStart() override { _current = 0; }
    TaskStatus OnUpdate() override;

private:
    std::size_t _current = 0;
};

// Ticks every unfinished child each tick. Fails as soon as one child fails (the
// others are cut short), succeeds once all have succeeded.
class Parallel : public Composite {
public:
    void OnAwake() override;
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    std::vector<TaskStatus> _results;  // per child, for the current run
};

// Turns its child's success into failure and the other way round.
class Inverter : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

// Runs its child again after it completes: "count" times, or forever when no count
// is given (or "repeatForever" is true). With "endOnFailure" a failing child ends
// the repeat with Failure. A child that completes within the tick it started in is
// repeated from the next tick, so an instant child cannot lock up a frame.
class Repeater : public Decorator {
public:
    void OnLoad(TaskParams& params) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    SharedValue<int> _count{1};
    bool _forever = true;
    bool _endOnFailure = false;
    int _target = 0;  // runs wanted, read from _count when the repeat starts
    int _done = 0;
    bool _childSpannedTicks = false;
};

// "Wait" in assets. Succeeds once "seconds" of game time have passed since it
// started. The duration is read when the wait starts, so a shared variable changed
// during a wait applies to the next one.
class WaitTask : public Action {
public:
    void OnLoad(TaskParams& params) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    SharedValue<float> _seconds{1.f};
    double _endAt = 0;
};

}  // namespace engine
