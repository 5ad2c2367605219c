#pragma once
#include <cstdint>

namespace engine {

// Source of time for the engine. The game never reads the system clock itself:
// tests swap in FakeClock and step frames exactly.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double MonotonicSeconds() const = 0;
    // Wall clock: milliseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t UtcMilliseconds() const = 0;
    // Real seconds for what waits on real time; the monotonic clock but on a replay.
    virtual double RealSeconds() const { return MonotonicSeconds(); }
    // Called by the engine as each frame begins.
    virtual void BeginFrame() {}
};

class SystemClock final : public Clock {
public:
    double MonotonicSeconds() const override;
    std::int64_t UtcMilliseconds() const override;
};

// The system clock read once as each frame begins: everything in a frame sees the same
// time, as on the fake clock, so that a recorded battle can be stepped through again.
class FrameClock final : public Clock {
public:
    FrameClock() { BeginFrame(); }
    double MonotonicSeconds() const override { return _mono; }
    std::int64_t UtcMilliseconds() const override { return _utcMs; }
    void BeginFrame() override {
        _mono = _system.MonotonicSeconds();
        _utcMs = _system.UtcMilliseconds();
    }

private:
    SystemClock _system;
    double _mono = 0;
    std::int64_t _utcMs = 0;
};

// Moves only when told to; wall and monotonic time advance together.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t utcMillisecondsStart = 1767225600000LL)  // 2026-01-01 00:00 UTC
        : _utcMs(utcMillisecondsStart) {}
    double MonotonicSeconds() const override { return _mono; }
    std::int64_t UtcMilliseconds() const override {
        return _utcMs + static_cast<std::int64_t>(_mono * 1000.0 + 0.5);
    }
    void Advance(double seconds) { _mono += seconds; }
    double RealSeconds() const override { return _mono + _realAhead; }
    // Moves real time alone: a replay's window spent it starting up, in frames the engine
    // cut short and while paused, where its game clock stood.
    void AdvanceRealOnly(double seconds) { _realAhead += seconds; }
    // Jumps the wall clock only (the app was away, the user changed the date).
    void SetUtcMilliseconds(std::int64_t ms) {
        _utcMs = ms - static_cast<std::int64_t>(_mono * 1000.0 + 0.5);
    }

private:
    double _mono = 0;
    double _realAhead = 0;
    std::int64_t _utcMs;
};

}  // namespace engine
