/*
 * Counts a label up to a new number in timed steps, for whole numbers and for two-decimal ones,
 * with an optional scale pulse. SetNumber stores the target in `_number` at once and starts the
 * Count coroutine, so the label lags behind while Number() already gives the end value. Count runs
 * a quick leg and a slow finish through CountAt, which takes its step and timing from the config.
 * A nonzero `_currentCoroutine` marks a running count, which is stopped before another value takes
 * over the label.
 */
#include "widgets/NumberDisplayer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

// Duration caps the time spent stepping, not the rise: Medium2 gets about 25 steps of 0.04 s in
// its second, so it strides over some 175 and CountAt jumps the rest.
NumberDisplayerConfig::NumberDisplayerConfig()
    : IntSpeedDatas{{DisplaySpeedType::Slow, 0.6f, 1, 0.1f},
                    {DisplaySpeedType::Medium1, 0.8f, 1, 0.04f},
                    {DisplaySpeedType::Medium2, 1.0f, 7, 0.04f},
                    {DisplaySpeedType::Fast, 1.0f, 25, 0.02f}},
      FloatSpeedDatas{{DisplaySpeedType::Slow, 0.6f, 0.01f, 0.1f},
                      {DisplaySpeedType::Medium1, 0.8f, 0.01f, 0.04f},
                      {DisplaySpeedType::Medium2, 1.0f, 0.07f, 0.04f},
                      {DisplaySpeedType::Fast, 1.0f, 0.25f, 0.02f}} {}

// The reference points into the vector and CountAt holds it across its waits, so the lists must
// stay unchanged during a count.
const FloatDisplaySpeed& NumberDisplayerConfig::GetFloatSpeedData(DisplaySpeedType type) const {
    for (const FloatDisplaySpeed& s : FloatSpeedDatas)
        if (s.Type == type) return s;
    static const FloatDisplaySpeed none;
    return FloatSpeedDatas.empty() ? none : FloatSpeedDatas.front();
}

const IntDisplaySpeed& NumberDisplayerConfig::GetIntSpeedData(DisplaySpeedType type) const {
    for (const IntDisplaySpeed& s : IntSpeedDatas)
        if (s.Type == type) return s;
    static const IntDisplaySpeed none;
    return IntSpeedDatas.empty() ? none : IntSpeedDatas.front();
}

void NumberScaleAnim::OnEnable() {
    _funcTimer = 0;
    _isPlaying = false;
    _elapsed = 0;
    transform().SetLocalScale(engine::Vec3::One());
}

// With the default 2, steps one and two pass quietly and the third pulses. The tally restarts in
// OnEnable, not between counts, so a later count can pulse from its first step.
void NumberScaleAnim::Count() {
    ++_funcTimer;
    if (_funcTimer > _funcTimeToScale) Pulse();
}

void NumberScaleAnim::Pulse() {
    // Quick steps come 0.04 s apart but a default pulse lasts 0.2 s; restarting it on each would
    // keep the scale near its start.
    if (_isPlaying) return;
    _isPlaying = true;
    _elapsed = 0;
    ++_pulses;
    transform().SetLocalScale(engine::Vec3::One());
}

void NumberScaleAnim::Update() {
    if (!_isPlaying) return;
    _elapsed += engine::Engine::Get().time().deltaTime();
    const float half = _scaleTime > 0 ? _scaleTime : 0.0001f;
    if (_elapsed >= 2 * half) {
        _isPlaying = false;
        transform().SetLocalScale(engine::Vec3::One());
        return;
    }
    // Rises to 1 at `half`, then falls back: with 0.1 s, both 0.05 s and 0.15 s give 0.5, an x
    // scale of 0.95.
    const float k = _elapsed < half ? _elapsed / half : 2 - _elapsed / half;
    const engine::Vec3 one = engine::Vec3::One();
    transform().SetLocalScale({one.x + (_scaleValue.x - one.x) * k,
                               one.y + (_scaleValue.y - one.y) * k,
                               one.z + (_scaleValue.z - one.z) * k});
}

const NumberDisplayerConfig& IntNumberDisplayer::Config() const {
    static const NumberDisplayerConfig own;
    return _config ? *_config : own;
}

void IntNumberDisplayer::Show(std::int32_t value) {
    if (_text) _text->text = std::to_string(value);
}

void IntNumberDisplayer::ShowNow(std::int32_t n) {
    if (_currentCoroutine) StopCoroutine(_currentCoroutine);
    _currentCoroutine = 0;
    _number = n;
    Show(n);
}

void IntNumberDisplayer::SetNumber(std::int32_t n) {
    const std::int32_t old = _number;
    if (n < old || !isActiveAndEnabled()) {
        ShowNow(n);
        return;
    }
    if (_currentCoroutine) StopCoroutine(_currentCoroutine);
    // Set before the count so that OnDisable can finish on it. A call during a count from 10 to 20
    // therefore starts from 20, not from the number on show.
    _number = n;
    _currentCoroutine = StartCoroutine(Count(old, n));
}

void IntNumberDisplayer::OnDisable() {
    // A count cut short by hiding ends on its target.
    if (_currentCoroutine) ShowNow(_number);
}

engine::Routine IntNumberDisplayer::Count(std::int32_t from, std::int32_t to) {
    const std::int32_t rise = to - from;
    // From 0 to 100 at the built-in speeds: strides of 7 reach 91, the leg ends on 97, then 98, 99
    // and 100 tick slowly.
    if (rise < 4) {
        co_await CountAt(from, to, DisplaySpeedType::Slow);
    } else {
        co_await CountAt(from, to - 3,
                         rise <= 40 ? DisplaySpeedType::Medium1 : DisplaySpeedType::Medium2);
        co_await CountAt(to - 3, to, DisplaySpeedType::Slow);
    }
    _currentCoroutine = 0;
}

engine::Routine IntNumberDisplayer::CountAt(std::int32_t from, std::int32_t to,
                                            DisplaySpeedType type) {
    const IntDisplaySpeed& s = Config().GetIntSpeedData(type);
    std::int32_t current = from;
    float elapsed = 0;
    // Stops when time is up, when the step can't advance, or when the next one would pass `to`;
    // the final Show closes any gap.
    while (elapsed < s.Duration && s.Step > 0 && current + s.Step <= to) {
        current += s.Step;
        Show(current);
        co_await engine::Wait::Seconds(s.StepDuration);
        elapsed += s.StepDuration;
        if (_anim) _anim->Count();
    }
    Show(to);
}

const NumberDisplayerConfig& FloatNumberDisplayer::Config() const {
    static const NumberDisplayerConfig own;
    return _config ? *_config : own;
}

std::string FloatNumberDisplayer::Format(float value) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    // A tiny negative rounding to zero is still zero.
    return std::string(buf) == "-0.00" ? "0.00" : buf;
}

void FloatNumberDisplayer::Show(float value) {
    if (_text) _text->text = Format(value);
}

void FloatNumberDisplayer::ShowNow(float n) {
    if (_currentCoroutine) StopCoroutine(_currentCoroutine);
    _currentCoroutine = 0;
    _number = n;
    Show(n);
}

void FloatNumberDisplayer::SetNumber(float n) {
    const float old = _number;
    // NaN fails `n < old`, so it needs its own test; NaN and infinities stop the count and show
    // the last target.
    if (!std::isfinite(n) || n < old || !isActiveAndEnabled()) {
        ShowNow(std::isfinite(n) ? n : old);
        return;
    }
    if (_currentCoroutine) StopCoroutine(_currentCoroutine);
    _number = n;
    _currentCoroutine = StartCoroutine(Count(old, n));
}

void FloatNumberDisplayer::OnDisable() {
    if (_currentCoroutine) ShowNow(_number);
}

engine::Routine FloatNumberDisplayer::Count(float from, float to) {
    const float rise = to - from;
    if (rise < 0.03f) {
        co_await CountAt(from, to, DisplaySpeedType::Slow);
    } else {
        co_await CountAt(from, to - 0.03f,
                         rise <= 0.4f ? DisplaySpeedType::Medium1 : DisplaySpeedType::Medium2);
        co_await CountAt(to - 0.03f, to, DisplaySpeedType::Slow);
    }
    _currentCoroutine = 0;
}

engine::Routine FloatNumberDisplayer::CountAt(float from, float to, DisplaySpeedType type) {
    const FloatDisplaySpeed& s = Config().GetFloatSpeedData(type);
    // Steps are counted, not summed, so that ten steps of 0.01 land on 0.10 exactly.
    constexpr float Slack = 1e-4f;
    float current = from;
    float elapsed = 0;
    // The slack keeps a last step that rounding puts just above `to`; the final Show removes the
    // excess.
    for (int k = 1; elapsed < s.Duration && s.Step > 0 && from + s.Step * k <= to + Slack; ++k) {
        current = from + s.Step * static_cast<float>(k);
        Show(current);
        co_await engine::Wait::Seconds(s.StepDuration);
        elapsed += s.StepDuration;
        if (_anim) _anim->Count();
    }
    Show(to);
}
