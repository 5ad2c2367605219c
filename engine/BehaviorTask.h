#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BehaviorTree;
class GameObject;
class SharedVariables;
class TaskParams;
class Transform;

enum class TaskStatus : int { Inactive = 0, Failure = 1, Success = 2, Running = 3 };

const char* TaskStatusName(TaskStatus status);

// One node of a behaviour tree. The tree calls, in this order: OnLoad (while the
// asset is read), OnAwake (once, the first time the tree is switched on), then for
// every run OnStart, OnUpdate on each tick until it answers other than Running,
// and OnEnd. A run cut short (the tree switched off, a parallel sibling failed)
// still gets its OnEnd.
class Task {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task() = default;

    // Reads the node's own fields from the asset; errors are reported through params.
    virtual void OnLoad(TaskParams& /*params*/) {}
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() = 0;
    virtual void OnEnd() {}

    // How many children the asset may give the node.
    virtual std::size_t MinChildren() const { return 0; }
    virtual std::size_t MaxChildren() const { return 0; }
    virtual std::size_t ChildCount() const { return 0; }
    virtual Task* ChildAt(std::size_t /*index*/) const { return nullptr; }

    BehaviorTree& tree() const { return *_tree; }
    GameObject& gameObject() const;
    Transform& transform() const;
    SharedVariables& variables() const;

    // The registered type ("Sequence") and the optional "name" given in the asset.
    const std::string& Type() const { return _type; }
    const std::string& Name() const { return _name; }
    // The answer of the last update; Inactive before the first and after a cut-short run.
    TaskStatus Status() const { return _status; }
    bool IsRunning() const { return _running; }

    // Runs one tick of this task: starts it if it is not running, updates it, ends it
    // when it completes. Parents call this on their children.
    TaskStatus Execute();
    // Ends a running task (children first) without a result.
    void Abort();

private:
    friend class BehaviorTree;
    friend class BehaviorTreeAsset;
    // OnAwake for this task and everything below it, parents first.
    void AwakeTree();

    BehaviorTree* _tree = nullptr;
    std::string _type;
    std::string _name;
    TaskStatus _status = TaskStatus::Inactive;
    bool _running = false;
};

// A leaf that does something in the game.
class Action : public Task {};

// A leaf that tests the game's state. The game's conditionals may answer Running
// to have the tree ask again on the next tick.
class Conditional : public Task {};

// A task with children, owned in the asset's order.
class ParentTask : public Task {
public:
    std::size_t MaxChildren() const override { return static_cast<std::size_t>(-1); }
    std::size_t ChildCount() const override { return _children.size(); }
    Task* ChildAt(std::size_t index) const override { return _children[index].get(); }
    void AddChild(std::unique_ptr<Task> child) { _children.push_back(std::move(child)); }

protected:
    Task& Child(std::size_t index) const { return *_children[index]; }
    // True once the tree was switched while this tick runs: visit no further children.
    bool HaltPending() const;
    void AbortChildren();

private:
    std::vector<std::unique_ptr<Task>> _children;
};

class Composite : public ParentTask {};

// Exactly one child, whose result it shapes.
class Decorator : public ParentTask {
public:
    std::size_t MinChildren() const override { return 1; }
    std::size_t MaxChildren() const override { return 1; }
};

}  // namespace engine
