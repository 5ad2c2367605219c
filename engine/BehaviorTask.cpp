/*
 * Drives the life of a behaviour tree node, from start through updates to its end. Execute is the
 * per-tick entry and Abort the early way out, and both use _running to pair each OnStart with one
 * OnEnd. The accessors go through _tree, which must be set before they are used.
 */
#include "engine/BehaviorTask.h"

#include "engine/BehaviorTree.h"
#include "engine/GameObject.h"

namespace engine {

const char* TaskStatusName(TaskStatus status) {
    switch (status) {
        case TaskStatus::Inactive:
            return "Inactive";
        case TaskStatus::Failure:
            return "Failure";
        case TaskStatus::Success:
            return "Success";
        case TaskStatus::Running:
            return "Running";
    }
    return "?";
}

GameObject& Task::gameObject() const {
    return _tree->gameObject();
}
Transform& Task::transform() const {
    return _tree->gameObject().transform();
}
SharedVariables& Task::variables() const {
    return _tree->Variables();
}

TaskStatus Task::Execute() {
    if (!_running) {
        _running = true;
        _status = TaskStatus::Running;
        OnStart();
    }
    TaskStatus s = OnUpdate();
    // A task that gives no answer has not done its job.
    if (s == TaskStatus::Inactive) s = TaskStatus::Failure;
    _status = s;
    if (s != TaskStatus::Running) {
        // Cleared before OnEnd, so an Abort made from there returns at once instead of ending the
        // task twice.
        _running = false;
        OnEnd();
    }
    return s;
}

void Task::Abort() {
    if (!_running) return;
    // Children end before their parent; one that is not running returns without visiting its own
    // children.
    for (std::size_t i = 0, n = ChildCount(); i < n; ++i) ChildAt(i)->Abort();
    _running = false;
    _status = TaskStatus::Inactive;
    OnEnd();
}

void Task::AwakeTree() {
    OnAwake();
    for (std::size_t i = 0, n = ChildCount(); i < n; ++i) ChildAt(i)->AwakeTree();
}

bool ParentTask::HaltPending() const {
    return tree().HaltPending();
}

void ParentTask::AbortChildren() {
    for (auto& c : _children) c->Abort();
}

}  // namespace engine
