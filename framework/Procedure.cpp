/*
 * Runs groups of procedures in turn and tracks how much of their weight is done. The station takes
 * the head group off its queue, subscribes to it and starts it. A procedure's completion is heard
 * by the station, which updates the fraction, and by the group, which raises its own event once
 * all are done and so brings on the next group. Work may complete at once, so this whole chain can
 * run nested inside the station's StartWork.
 */
#include "framework/Procedure.h"

#include <algorithm>

#include "framework/Log.h"

namespace Veyloft::Procedure {

void Procedure::StartWork() {
    if (_isCompleted) {
        Tessel::Log::Error("Start a finished work.");
        return;
    }
    // Set before Work runs, since Work may call Completed at once and clear it; set afterwards, it
    // would stay true.
    _isWorking = true;
    if (Work) {
        Work();
    } else {
        Tessel::Log::Warning("A procedure without work completes at once.");
        Completed();
    }
}

void Procedure::Completed() {
    if (_isCompleted) {
        Tessel::Log::Warning("A finished work is completed again; ignored.");
        return;
    }
    // A handler may drop the last owner of this procedure while the event is raised.
    auto keepAlive = weak_from_this().lock();
    // Both flags change before the event, because the group's handler asks IsCompleted to decide
    // whether the group is done.
    _isCompleted = true;
    _isWorking = false;
    OnCompleted.Invoke(*this);
}

ProcedureWork::~ProcedureWork() {
    // The handlers capture this, and a procedure may have other owners and outlive the group.
    for (auto& [procedure, id] : _subscriptions) procedure->OnCompleted.Remove(id);
}

void ProcedureWork::AddProcedure(std::shared_ptr<Procedure> procedure) {
    if (procedure) _parallelProcedures.push_back(std::move(procedure));
}

void ProcedureWork::DoWork() {
    auto keepAlive = weak_from_this().lock();
    for (std::size_t i = 0; i < _parallelProcedures.size(); ++i) {
        std::shared_ptr<Procedure> procedure = _parallelProcedures[i];
        // Subscribed before the start, or a procedure that completes at once would go unheard.
        const engine::EventId id =
            procedure->OnCompleted.Add([this](Procedure& p) { OnProcedureCompleted(p); });
        _subscriptions.emplace_back(procedure.get(), id);
        procedure->StartWork();
    }
}

void ProcedureWork::Unsubscribe(Procedure& procedure) {
    auto it = std::find_if(_subscriptions.begin(), _subscriptions.end(),
                           [&](const auto& s) { return s.first == &procedure; });
    if (it == _subscriptions.end()) return;
    procedure.OnCompleted.Remove(it->second);
    _subscriptions.erase(it);
}

void ProcedureWork::OnProcedureCompleted(Procedure& procedure) {
    Unsubscribe(procedure);
    // If A and B both complete at once, A's call stops here because B has not started, and B's
    // call raises the event.
    if (!IsAllProcedureCompleted()) return;
    // The station lets go of a finished group from inside this event.
    auto keepAlive = weak_from_this().lock();
    OnCompleted.Invoke();
}

bool ProcedureWork::IsAllProcedureCompleted() const {
    return std::all_of(_parallelProcedures.begin(), _parallelProcedures.end(),
                       [](const auto& p) { return p->IsCompleted(); });
}

ProcedureWorkerStation::~ProcedureWorkerStation() {
    UnsubscribeAll();
}

bool ProcedureWorkerStation::Add(std::shared_ptr<Procedure> procedure, AddProcedureType type) {
    if (!procedure) {
        Tessel::Log::Error("Cannot add a missing procedure");
        return false;
    }
    if (_isWorking) {
        Tessel::Log::Error("Working cannot add procedure");
        return false;
    }
    // A procedure is listed from Add until it completes; adding it twice would count its weight
    // twice.
    const bool known = std::any_of(_subscriptions.begin(), _subscriptions.end(),
                                   [&](const auto& s) { return s.first == procedure; });
    if (known) {
        Tessel::Log::Warning("The procedure is added already; ignored.");
        return false;
    }
    if (type == AddProcedureType::Serial) {
        HandleSerialAdd(procedure);
    } else {
        HandleParallelAdd(procedure);
    }
    _sumProcedurePoint += procedure->Point;
    ++_procedureCount;
    // Made at Add, ahead of the group's own subscription in DoWork. If the group's handler ran
    // first for the last procedure, Reset would clear the sums before that procedure was counted.
    const engine::EventId id =
        procedure->OnCompleted.Add([this](Procedure& p) { ProcedureCompleted(p); });
    _subscriptions.emplace_back(std::move(procedure), id);
    return true;
}

void ProcedureWorkerStation::HandleSerialAdd(std::shared_ptr<Procedure> procedure) {
    auto work = std::make_shared<ProcedureWork>();
    work->AddProcedure(std::move(procedure));
    _works.push_back(std::move(work));
}

void ProcedureWorkerStation::HandleParallelAdd(std::shared_ptr<Procedure> procedure) {
    // Serial A, serial B, then parallel C gives A with C first, then B; with no group yet, one is
    // made.
    if (_works.empty()) _works.push_back(std::make_shared<ProcedureWork>());
    _works.front()->AddProcedure(std::move(procedure));
}

void ProcedureWorkerStation::StartWork() {
    if (_isWorking) {
        Tessel::Log::Warning("The station is working already.");
        return;
    }
    if (_works.empty()) {
        Tessel::Log::Error("The station has no procedure to work on.");
        return;
    }
    _isWorking = true;
    // Taken off the queue before it runs, so that ChangeNextWork finds the following group at the
    // front even when this one finishes at once.
    std::shared_ptr<ProcedureWork> head = std::move(_works.front());
    _works.pop_front();
    RunWork(std::move(head));
}

void ProcedureWorkerStation::RunWork(std::shared_ptr<ProcedureWork> work) {
    _currentDoingWork = work;
    _currentWorkSubscription = work->OnCompleted.Add([this] { ChangeNextWork(); });
    work->DoWork();  // may finish this group, and later ones, before it returns
}

void ProcedureWorkerStation::ProcedureCompleted(Procedure& procedure) {
    auto it = std::find_if(_subscriptions.begin(), _subscriptions.end(),
                           [&](const auto& s) { return s.first.get() == &procedure; });
    if (it != _subscriptions.end()) {
        procedure.OnCompleted.Remove(it->second);
        _subscriptions.erase(it);
    }
    // Weights 1 and 3, finished in that order, give 1/4 = 0.25, then 4/4 = 1; two of weight 0 give
    // 0.5, then 1.
    _completedProcedurePoint += procedure.Point;
    ++_completedProcedureCount;
    // Weightless procedures would give 0 / 0; they count one each instead.
    _completionPercentage =
        _sumProcedurePoint > 0
            ? static_cast<float>(_completedProcedurePoint) / static_cast<float>(_sumProcedurePoint)
            : static_cast<float>(_completedProcedureCount) /
                  static_cast<float>(std::max(_procedureCount, 1));
}

void ProcedureWorkerStation::ReleaseCurrentWork() {
    if (_currentDoingWork) _currentDoingWork->OnCompleted.Remove(_currentWorkSubscription);
    _currentDoingWork.reset();
    _currentWorkSubscription = 0;
}

void ProcedureWorkerStation::ChangeNextWork() {
    ReleaseCurrentWork();
    if (!_works.empty()) {
        std::shared_ptr<ProcedureWork> next = std::move(_works.front());
        _works.pop_front();
        RunWork(std::move(next));
        return;
    }
    // Reset comes first so that a handler finds the station idle and may add and start again.
    Reset();
    OnWorkerCompleted.Invoke();
}

void ProcedureWorkerStation::UnsubscribeAll() {
    for (auto& [procedure, id] : _subscriptions) procedure->OnCompleted.Remove(id);
    _subscriptions.clear();
    ReleaseCurrentWork();
}

// Called mid-run, it does not stop started work, but its completion no longer reaches the station.
// The completion fraction is left as it was.
void ProcedureWorkerStation::Reset() {
    UnsubscribeAll();
    _works.clear();
    _sumProcedurePoint = 0;
    _completedProcedurePoint = 0;
    _procedureCount = 0;
    _completedProcedureCount = 0;
    _isWorking = false;
}

}  // namespace Veyloft::Procedure
