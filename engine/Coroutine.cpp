/*
 * Steps coroutines and decides when each is due. A step resumes the innermost suspended frame,
 * which the root promise remembers as its leaf, and runs until a wait is stored in the root or the
 * root ends. Start takes the first step at once, and the two resume phases take the later ones.
 * Stopping only marks an entry; Compact erases it when no step is running, because steps refer to
 * entries by index.
 */
#include "engine/Coroutine.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "engine/BlockPool.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

void* Routine::promise_type::operator new(std::size_t size) {
    return BlockPool::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    BlockPool::Free(frame, size);
}

// A nested routine hands the leaf role back to its awaiting frame and resumes it within the same
// step. A root has no continuation, so control returns to StepHandle, with the frame still
// suspended and its done and error readable.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    if (p.continuation) {
        p.root->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::promise_type::NestedAwaiter::await_suspend(
    Handle parent) noexcept {
    promise_type& cp = child.promise();
    // Passing the root down lets a chain of any depth store its waits in one place: if A awaits B
    // and B awaits C, a wait in C lands in A's promise.
    cp.root = parent.promise().root;
    cp.continuation = parent;
    cp.root->leaf = child;
    // Returning the handle starts the child right away, without waiting for another step and
    // without deepening the call stack.
    return child;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

bool Routine::StepHandle(Handle h) {
    if (!h) return false;
    promise_type& root = h.promise();
    if (root.done) return false;
    // Before the first step no leaf is set, so the root itself is resumed.
    std::coroutine_handle<> leaf = root.leaf ? root.leaf : std::coroutine_handle<>(h);
    // Clears the previous wait, so that a routine which finishes does not still show it.
    root.pending = Wait{};
    leaf.resume();
    if (root.done && root.error) {
        // An error inside a nested routine is rethrown at its co_await first, so only what the
        // root leaves uncaught arrives here.
        auto err = root.error;
        root.error = nullptr;
        std::rethrow_exception(err);
    }
    return !root.done;
}

RoutineId Scheduler::Start(Routine routine, const Component* owner) {
    if (!routine.Valid()) return 0;
    const RoutineId id = ++_nextId;
    std::shared_ptr<const Life> life = owner ? owner->LifeFlag() : nullptr;
    _entries.push_back(Entry{id, std::move(routine), owner, std::move(life), {}, 0, 0, 0, false});
    StepEntry(_entries.size() - 1);
    return id;
}

void Scheduler::Record(Entry& e) {
    e.wait = e.routine.PendingWait();
    // Keeps a routine from being resumed by the update phase of the frame it suspended in: one
    // started during frame 10 that waits for the next frame is skipped in 10 and resumed in 11.
    e.frame = _time.frameCount();
    // The end-of-frame phase raises the count before comparing. A ticket of 7 is due once the
    // count is 8, while a routine that waits again during that phase gets ticket 8 and stays until
    // the next one.
    e.eofTicket = _eofPhases;
    switch (e.wait.kind) {
        case Wait::Kind::Seconds:
            e.wakeAt = _time.time() + e.wait.seconds;
            break;
        case Wait::Kind::RealSeconds:
            e.wakeAt = _time.realtimeSinceStartup() + e.wait.seconds;
            break;
        default:
            e.wakeAt = 0;
            break;
    }
}

void Scheduler::StepEntry(std::size_t index) {
    ++_depth;
    bool more = false;
    // Index access only: the step may start routines and grow the vector.
    Routine::Handle h;
    {
        Entry& e = _entries[index];
        if (e.stopped) {
            --_depth;
            return;
        }
    }
    try {
        // Step works on a copy of the coroutine handle, so the entry may move in memory while its
        // routine runs.
        more = _entries[index].routine.Step();
    } catch (const std::exception& ex) {
        if (auto* eng = Engine::TryGet())
            eng->log().Write(LogType::Exception, std::string("Routine threw: ") + ex.what());
        more = false;
    } catch (...) {
        if (auto* eng = Engine::TryGet())
            eng->log().Write(LogType::Exception, "Routine threw an unknown exception");
        more = false;
    }
    // Looked up again because the step may have reallocated the vector.
    Entry& e = _entries[index];
    if (!more) {
        e.stopped = true;
        _dirty = true;
    } else if (!e.stopped) {
        Record(e);
    }
    --_depth;
    (void)h;
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : _entries) {
        if (e.id == id) {
            // A routine may stop itself: its frame is still running then, so it is only marked and
            // destroyed by a later Compact.
            e.stopped = true;
            _dirty = true;
        }
    }
    Compact();
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : _entries) {
        if (e.owner == owner && !e.stopped) {
            e.stopped = true;
            _dirty = true;
        }
    }
    Compact();
}

void Scheduler::StopEverything() {
    for (auto& e : _entries) e.stopped = true;
    _dirty = true;
    Compact();
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& e : _entries) {
        if (e.id == id) return !e.stopped;
    }
    return false;
}

std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void Scheduler::ResumeUpdatePhase() {
    const std::int64_t frame = _time.frameCount();
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.stopped) continue;
        // The life flag is tested instead of the owner, whose pointer may dangle by now. Routines
        // without an owner skip this test.
        if (e.owner && (!e.ownerLife || !e.ownerLife->alive)) {
            e.stopped = true;
            _dirty = true;
            continue;
        }
        if (e.frame >= frame) continue;
        bool due = false;
        switch (e.wait.kind) {
            case Wait::Kind::None:
            case Wait::Kind::NextFrame:
                due = true;
                break;
            case Wait::Kind::Seconds:
                due = _time.time() >= e.wakeAt;
                break;
            case Wait::Kind::RealSeconds:
                due = _time.realtimeSinceStartup() >= e.wakeAt;
                break;
            case Wait::Kind::EndOfFrame:
                due = false;
                break;
        }
        // StepEntry may grow the vector, so e must not be used after it. Entries added meanwhile
        // are reached by this loop, but their frame stamp holds them back.
        if (due) StepEntry(i);
    }
    Compact();
}

void Scheduler::ResumeEndOfFramePhase() {
    ++_eofPhases;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.stopped || e.wait.kind != Wait::Kind::EndOfFrame) continue;
        if (e.owner && (!e.ownerLife || !e.ownerLife->alive)) {
            e.stopped = true;
            _dirty = true;
            continue;
        }
        if (e.eofTicket < _eofPhases) StepEntry(i);
    }
    Compact();
}

void Scheduler::Compact() {
    // Erasing during a step would shift the index that step uses and could destroy the frame being
    // run.
    if (_depth > 0 || !_dirty) return;
    std::erase_if(_entries, [](const Entry& e) { return e.stopped; });
    _dirty = false;
}

}  // namespace engine
