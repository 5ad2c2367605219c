/*
 * Advances game time once per frame and leaves out the time spent paused. BeginFrame takes the
 * difference of two monotonic readings less the pause that fell between them, while SetPaused
 * notes where a pause began and adds up its length when it ends.
 */
#include "engine/Time.h"

#include <algorithm>

namespace engine {

Time::Time(std::unique_ptr<Clock> clock) : _clock(std::move(clock)) {
    _lastMono = _clock->MonotonicSeconds();
    _startReal = _clock->RealSeconds();
}

void Time::BeginFrame() {
    _clock->BeginFrame();
    const double now = _clock->MonotonicSeconds();
    const double paused = PausedSecondsAt(now);
    // What was spent paused since the last frame is no time to the game.
    double dt = _started && !_paused ? (now - _lastMono) - (paused - _lastPausedMono) : 0.0;
    _started = true;
    _lastMono = now;
    _lastPausedMono = paused;
    // A negative step becomes 0, and with the default maximum a 2-second stall counts as a third
    // of a second.
    dt = std::clamp(dt, 0.0, static_cast<double>(_maxDelta));
    _unscaledDeltaSeconds = dt;
    _unscaledDelta = static_cast<float>(dt);
    _deltaTime = _unscaledDelta * _timeScale;
    _unscaledTime += dt;
    _time += dt * _timeScale;
    ++_frameCount;
}

double Time::PausedSecondsAt(double mono) const {
    return _pausedMono + (_paused ? mono - _pausedAtMono : 0.0);
}

void Time::SetPaused(bool paused) {
    if (_paused == paused) return;
    if (paused) {
        _pausedAtMono = _clock->MonotonicSeconds();
        _pausedAtUtc = _clock->UtcMilliseconds();
    } else {
        _pausedMono += _clock->MonotonicSeconds() - _pausedAtMono;
        _pausedUtc += _clock->UtcMilliseconds() - _pausedAtUtc;
    }
    _paused = paused;
}

std::int64_t Time::RunningUtcMilliseconds() const {
    // Paused at 5000 after earlier pauses of 1000, this stays at 4000 until the pause ends.
    return (_paused ? _pausedAtUtc : _clock->UtcMilliseconds()) - _pausedUtc;
}

double Time::realtimeSinceStartup() const {
    return _clock->RealSeconds() - _startReal;
}

DateTime Time::UtcNow() const {
    return DateTime::FromCivilMilliseconds(_clock->UtcMilliseconds(), DateTimeKind::Utc);
}

DateTime Time::Now() const {
    return UtcNow().ToLocalTime();
}

}  // namespace engine
