#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Time;
class Component;

// What a suspended routine waits for. `co_await Wait::Seconds(1)` inside a Routine.
struct Wait {
    enum class Kind : std::uint8_t { None, NextFrame, EndOfFrame, Seconds, RealSeconds };
    Kind kind = Kind::None;
    float seconds = 0;
    static constexpr Wait NextFrame() { return {Kind::NextFrame, 0}; }
    static constexpr Wait EndOfFrame() { return {Kind::EndOfFrame, 0}; }
    static constexpr Wait Seconds(float s) { return {Kind::Seconds, s}; }
    static constexpr Wait RealSeconds(float s) { return {Kind::RealSeconds, s}; }
};

// A stepwise routine as a C++20 coroutine. It starts suspended; whoever owns it
// steps it (the Scheduler, or a Job). Awaiting another Routine runs that routine
// as a nested part of this one: its waits become this routine's waits.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        promise_type* root = this;
        std::coroutine_handle<> leaf;          // root only: innermost suspended frame
        std::coroutine_handle<> continuation;  // nested only: the awaiting frame
        Wait pending;                          // root only: what the last step asked for
        bool done = false;
        std::exception_ptr error;

        // Frames come from the block pool, so that routines started every few frames
        // (delays, effects) cost no heap allocation.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            Wait wait;
            promise_type* self;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle h) noexcept {
                self->root->pending = wait;
                self->root->leaf = h;
            }
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(Wait w) { return {w, this}; }

        struct NestedAwaiter {
            Handle child;
            bool await_ready() const noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept;
            void await_resume() const {
                if (child && child.promise().error) std::rethrow_exception(child.promise().error);
            }
        };
        NestedAwaiter await_transform(Routine&& r) { return {r._h}; }
        NestedAwaiter await_transform(Routine& r) { return {r._h}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.promise().done; }
    // Runs the routine up to its next wait. Returns false once it has finished.
    // Rethrows what the routine threw.
    bool Step() { return StepHandle(_h); }
    // The wait the last step ended on.
    Wait PendingWait() const { return _h ? _h.promise().pending : Wait{}; }

    static bool StepHandle(Handle h);

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

using RoutineId = std::uint64_t;

// Runs routines frame by frame on the main thread. Waits resume after the
// components' Update (next frame, game seconds, real seconds) or at the end of
// the frame. A routine with an owner stops when the owner dies.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : _time(time) { _entries.reserve(64); }
    // Takes the first step at once, as engines do when a coroutine is started.
    RoutineId Start(Routine routine, const Component* owner = nullptr);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    void StopEverything();
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const;

    void ResumeUpdatePhase();
    void ResumeEndOfFramePhase();

private:
    struct Entry {
        RoutineId id;
        Routine routine;
        const Component* owner;
        std::shared_ptr<const Life> ownerLife;
        Wait wait;
        std::int64_t frame;       // frame in which it suspended
        double wakeAt;            // for timed waits
        std::uint64_t eofTicket;  // end-of-frame phases started before it suspended
        bool stopped;
    };
    void StepEntry(std::size_t index);
    void Record(Entry& e);
    void Compact();

    const Time& _time;
    std::vector<Entry> _entries;
    RoutineId _nextId = 0;
    std::uint64_t _eofPhases = 0;
    int _depth = 0;
    bool _dirty = false;
};

}  // namespace engine
