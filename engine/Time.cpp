#include "engine/Time.h"

#include <algorithm>

namespace engine {

Time::Time(std::unique_ptr<Clock> clock) : _clock(std::move(clock)) {
    _startMono = _lastMono = _clock->MonotonicSeconds();
}

void Time::BeginFrame() {
    const double now = _clock->MonotonicSeconds();
    double dt = _started ? now - _lastMono : 0.0;
    _started = true;
    _lastMono = now;
    dt = std::clamp(dt, 0.0, static_cast<double>(_maxDelta));
    _unscaledDelta = static_cast<float>(dt);
    _deltaTime = _unscaledDelta * _timeScale;
    _unscaledTime += dt;
    _time += dt * _timeScale;
    ++_frameCount;
}

double Time::realtimeSinceStartup() const { return _clock->MonotonicSeconds() - _startMono; }

DateTime Time::UtcNow() const {
    return DateTime::FromCivilMilliseconds(_clock->UtcMilliseconds(), DateTimeKind::Utc);
}

DateTime Time::Now() const { return UtcNow().ToLocalTime(); }

}  // namespace engine
