#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Event.h"

// A start-up pipeline: weighted procedures run in groups, the procedures of a group
// side by side and the groups one after the other, with a completion fraction.
namespace Veyloft::Procedure {

enum class AddProcedureType { Parallel = 0, Serial = 1 };

// One piece of work. Its Work body must call Completed when done, at once or later
// (on the main thread). A procedure runs once and cannot be restarted.
class Procedure : public std::enable_shared_from_this<Procedure> {
public:
    explicit Procedure(int point) : Point(point) {}
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    engine::Event<Procedure&> OnCompleted;
    std::function<void()> Work;
    bool IsCompleted() const { return _isCompleted; }
    bool IsWorking() const { return _isWorking; }
    // The weight of this procedure in the completion fraction.
    const int Point;

    void StartWork();
    void Completed();

private:
    bool _isCompleted = false;
    bool _isWorking = false;
};

// A group of procedures that run side by side; completes when all of them have.
class ProcedureWork : public std::enable_shared_from_this<ProcedureWork> {
public:
    ProcedureWork() = default;
    ~ProcedureWork();
    ProcedureWork(const ProcedureWork&) = delete;
    ProcedureWork& operator=(const ProcedureWork&) = delete;

    engine::Event<> OnCompleted;
    const std::vector<std::shared_ptr<Procedure>>& ParallelProcedures() const {
        return _parallelProcedures;
    }

    void AddProcedure(std::shared_ptr<Procedure> procedure);
    // Starts every procedure in the order added.
    void DoWork();
    void OnProcedureCompleted(Procedure& procedure);
    bool IsAllProcedureCompleted() const;

private:
    void Unsubscribe(Procedure& procedure);

    std::vector<std::shared_ptr<Procedure>> _parallelProcedures;
    std::vector<std::pair<Procedure*, engine::EventId>> _subscriptions;
};

// Runs groups of procedures one after the other. Idle (accepting Add), then working
// from StartWork until the last group completes, then idle again and reusable.
class ProcedureWorkerStation {
public:
    ProcedureWorkerStation() = default;
    ~ProcedureWorkerStation();
    ProcedureWorkerStation(const ProcedureWorkerStation&) = delete;
    ProcedureWorkerStation& operator=(const ProcedureWorkerStation&) = delete;

    engine::Event<> OnWorkerCompleted;
    bool IsWorking() const { return _isWorking; }
    // Completed weight over total weight, 0 to 1. Kept after a run (1 after a full one)
    // until the next completion. Procedures all of weight 0 count one each.
    float CompletionPercentage() const { return _completionPercentage; }

    // Serial: a new group of its own at the tail. Parallel: joins the group at the
    // head, the one that runs next. Refused with an error while working.
    bool Add(std::shared_ptr<Procedure> procedure, AddProcedureType type);
    void StartWork();
    void ProcedureCompleted(Procedure& procedure);
    void ChangeNextWork();
    // Forgets every group and both weight sums.
    void Reset();
    void HandleSerialAdd(std::shared_ptr<Procedure> procedure);
    void HandleParallelAdd(std::shared_ptr<Procedure> procedure);

private:
    void RunWork(std::shared_ptr<ProcedureWork> work);
    void ReleaseCurrentWork();
    void UnsubscribeAll();

    std::deque<std::shared_ptr<ProcedureWork>> _works;
    std::shared_ptr<ProcedureWork> _currentDoingWork;
    engine::EventId _currentWorkSubscription = 0;
    std::vector<std::pair<std::shared_ptr<Procedure>, engine::EventId>> _subscriptions;
    int _sumProcedurePoint = 0;
    int _completedProcedurePoint = 0;
    int _procedureCount = 0;
    int _completedProcedureCount = 0;
    float _completionPercentage = 0;
    bool _isWorking = false;
};

}  // namespace Veyloft::Procedure
