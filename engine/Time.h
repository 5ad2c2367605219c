#pragma once
#include <cstdint>
#include <memory>

#include "engine/Clock.h"
#include "engine/DateTime.h"

namespace engine {

// Frame timing and the wall clock, read by the game through the engine.
class Time {
public:
    explicit Time(std::unique_ptr<Clock> clock);

    // Called once at the start of every frame by the engine.
    void BeginFrame();

    float deltaTime() const { return _deltaTime; }
    float unscaledDeltaTime() const { return _unscaledDelta; }
    // This frame's step before it was narrowed to float: what a replay must step by.
    double unscaledDeltaSeconds() const { return _unscaledDeltaSeconds; }
    float timeScale() const { return _timeScale; }
    void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
    // Game time since start-up (scaled); advances per frame.
    double time() const { return _time; }
    double unscaledTime() const { return _unscaledTime; }
    // Real seconds since start-up, read from the clock (moves within a frame on the real clock).
    double realtimeSinceStartup() const;
    std::int64_t frameCount() const { return _frameCount; }
    // A longer frame is cut to this so that a stall does not teleport the game.
    float maximumDeltaTime() const { return _maxDelta; }
    void SetMaximumDeltaTime(float s) { _maxDelta = s; }
    int targetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    DateTime Now() const;  // local date-time
    DateTime UtcNow() const;
    std::int64_t UtcMilliseconds() const { return _clock->UtcMilliseconds(); }

    // The application's pause (Engine::SetPaused). While it lasts game time stands
    // still, scaled and unscaled, whether frames run through it or the application is
    // suspended; real time and the wall clock go on.
    void SetPaused(bool paused);
    bool paused() const { return _paused; }
    // The wall clock less every pause: it stands still while the application is paused
    // and goes on from there afterwards, where UtcMilliseconds jumps by the pause
    // (and by any change of the date made meanwhile). For timers that compare stamps.
    std::int64_t RunningUtcMilliseconds() const;

    Clock& clock() { return *_clock; }
    // Null unless the engine runs on the fake clock.
    FakeClock* fakeClock() { return dynamic_cast<FakeClock*>(_clock.get()); }

private:
    std::unique_ptr<Clock> _clock;
    double PausedSecondsAt(double mono) const;

    double _startReal = 0;
    double _lastMono = 0;
    bool _paused = false;
    double _pausedAtMono = 0;
    double _pausedMono = 0;      // real seconds of the pauses that ended
    double _lastPausedMono = 0;  // PausedSecondsAt the last frame
    std::int64_t _pausedAtUtc = 0;
    std::int64_t _pausedUtc = 0;  // wall-clock milliseconds of the pauses that ended
    float _deltaTime = 0;
    float _unscaledDelta = 0;
    double _unscaledDeltaSeconds = 0;
    float _timeScale = 1;
    float _maxDelta = 1.f / 3.f;
    double _time = 0;
    double _unscaledTime = 0;
    std::int64_t _frameCount = 0;
    int _targetFrameRate = -1;
    bool _started = false;
};

}  // namespace engine
