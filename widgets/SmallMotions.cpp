/*
 * Gathers small, separate behaviours: movers and scalers that set their object's transform each
 * frame, guarded access to animators, a one-axis size fitter, a life display and a counting number
 * label. The components keep their own state and do not depend on each other. The animator helpers
 * all go through Usable, so an unusable animator is passed over. Both number animations run
 * through PlayCount, which either shows the end value at once or starts the CountLabel coroutine
 * on the label.
 */
#include "widgets/SmallMotions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "widgets/NumberDisplayer.h"

void CircleMover::Update() {
    angle += rotateSpeed * engine::Engine::Get().time().deltaTime();
    if (angle >= 360) angle = 0;
    gameObject().transform().SetLocalPosition(
        {origin.x + std::cos(angle) * radius, origin.y + std::sin(angle) * radius, origin.z});
}

// Reads the curve at any time, running it forwards and backwards in turn. The keys must be in
// order of time. An empty curve gives 0, which leaves the floater at its start.
float ObjectFloater::CurveAt(float t) const {
    if (Curve.empty()) return 0;
    const float first = Curve.front().time, last = Curve.back().time;
    const float span = last - first;
    // Keys that all share one time have no span, and fmod by zero would give no usable number.
    if (span > 0) {
        // Forwards, then back: a period of twice the span.
        float u = std::fmod(t - first, 2 * span);
        // fmod keeps the sign of its first argument, so times before the first key are shifted
        // into the period.
        if (u < 0) u += 2 * span;
        // For keys from 0 to 2 the period is 4: time 3 is past the span and reads the curve at 4 -
        // 3 = 1.
        t = first + (u <= span ? u : 2 * span - u);
    }
    if (t <= first) return Curve.front().value;
    for (std::size_t i = 1; i < Curve.size(); ++i) {
        const Key &a = Curve[i - 1], &b = Curve[i];
        // Stops at the first key not before t and blends from the one ahead of it. Between value 0
        // at time 0 and 4 at time 2, time 1 gives 2.
        if (t > b.time) continue;
        return b.time > a.time ? a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time)
                               : b.value;
    }
    return Curve.back().value;
}

void ObjectFloater::Start() {
    // Every later position is an offset from this one.
    _start = gameObject().transform().LocalPosition();
    _time = 0;
}

void ObjectFloater::Update() {
    _time += engine::Engine::Get().time().deltaTime();
    const float k = CurveAt(_time);
    // Speed is the offset at a curve value of 1, not a rate. Working from the start position
    // instead of the last one keeps rounding errors from adding up.
    gameObject().transform().SetLocalPosition(
        {_start.x + Speed.x * k, _start.y + Speed.y * k, _start.z + Speed.z * k});
}

void SoomthLookerCamera::LateUpdate() {
    // Copying the rotation sets the object parallel to the view; it does not turn towards the
    // camera's position. Without a main camera it keeps its rotation.
    if (const engine::Camera* cam = engine::Camera::Main())
        gameObject().transform().SetRotation(cam->gameObject().transform().Rotation());
}

void ObjectScaleBreath::Update() {
    // Counted in tenths, so that the turns fall on 0.9 and 1.3 exactly.
    _tenths += _way;
    if (_tenths >= 13) _way = -1;
    if (_tenths <= 9) _way = 1;
    const float s = Scale();
    gameObject().transform().SetLocalScale({s, s, s});
}

void AnimatorRandomStarter::OnEnable() {
    if (!animator) return;
    animator->SetEnabled(false);
    // The two ends of the range may be given in either order: 2 and 0.5 wait between 0.5 and 2
    // seconds.
    const float lo = std::min(randomRange.x, randomRange.y),
                hi = std::max(randomRange.x, randomRange.y);
    StartCoroutine(StartLater(engine::Engine::Get().random().Range(lo, hi)));
}

engine::Routine AnimatorRandomStarter::StartLater(float seconds) {
    co_await engine::Wait::Seconds(seconds);
    // Tested again because the animator may have been cleared during the wait.
    if (animator) animator->SetEnabled(true);
}

// The null test has to come first, as the other two read the animator. When this is false, the
// setters below do nothing and the queries answer false.
bool AnimatorHelper::Usable(const engine::Animator* animator) {
    return !engine::IsNull(animator) && animator->enabled() &&
           animator->gameObject().activeInHierarchy();
}

void AnimatorHelper::SetTrigger(engine::Animator* animator, const std::string& name) {
    if (Usable(animator)) animator->SetTrigger(name);
}

void AnimatorHelper::SetBool(engine::Animator* animator, const std::string& name, bool value) {
    if (Usable(animator)) animator->SetBool(name, value);
}

bool AnimatorHelper::GetBool(const engine::Animator* animator, const std::string& name) {
    return Usable(animator) && animator->GetBool(name);
}

bool AnimatorHelper::IsPlaying(const engine::Animator* animator, engine::AnimatorMotion motion) {
    return Usable(animator) && animator->IsPlaying(motion);
}

bool AnimatorHelper::IsParameterExit(const engine::Animator* animator, const std::string& name) {
    return Usable(animator) && animator->HasParameter(name);
}

void AnimatorHelper::SetTriggerIfExitParameter(engine::Animator* animator,
                                               const std::string& name) {
    // IsParameterExit already includes Usable, so the animator can be used directly here.
    if (IsParameterExit(animator, name)) animator->SetTrigger(name);
}

void AnimatorHelper::SetBoolIfExitParameter(engine::Animator* animator, const std::string& name,
                                            bool value) {
    if (IsParameterExit(animator, name)) animator->SetBool(name, value);
}

void ContentSizeFitterUpdater::Update() {
    if (!fitter) return;
    // The fitter's own settings are put aside, replaced for a single pass along the chosen axis
    // and then restored, so other code finds them unchanged.
    const bool h = fitter->horizontalFit, v = fitter->verticalFit;
    fitter->horizontalFit = !IsVertical;
    fitter->verticalFit = IsVertical;
    fitter->LateUpdate();
    fitter->horizontalFit = h;
    fitter->verticalFit = v;
}

void LifeDisplayBar::SetLives(std::int32_t lives) {
    // _shown lets the first call through even when the number equals the initial _lives; after
    // that only changes reach the display.
    if (_shown && lives == _lives) return;
    _shown = true;
    _lives = lives;
    if (display) display->SetNumber(lives);
}

namespace {

std::string ShownNumber(std::int64_t v) {
    return std::to_string(v);
}

std::string ShownNumber(float v) {
    // The largest float has 39 digits before the point; with sign, point, two decimals and the
    // closing zero that makes 44 characters.
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

template <class T>
engine::Routine CountLabel(engine::Text* label, T current, T endValue, T step, int steps,
                           std::function<void()> onCompleted) {
    T value = current;
    for (int i = 0; i < steps && value < endValue; ++i) {
        // The wait comes before each step, so the starting number stays up for one step first.
        co_await engine::Wait::Seconds(TextNumberAnimHelper::StepSeconds);
        value = std::min(endValue, static_cast<T>(value + step));
        label->text = ShownNumber(value);
    }
    // Makes up what the step size rounded away. From 0 to 10 in 4 steps the step is 2, so the
    // label goes 2, 4, 6 and then 10.
    label->text = ShownNumber(endValue);
    if (onCompleted) onCompleted();
}

// Whole numbers count by at least one a step; fractions by an even share.
std::int64_t CountStep(std::int64_t current, std::int64_t endValue, int steps) {
    // Without the minimum, 0 to 3 in 10 steps would have a step of 0. With it the count reaches 3
    // after three steps and ends early.
    return std::max<std::int64_t>(1, (endValue - current) / steps);
}

float CountStep(float current, float endValue, int steps) {
    return (endValue - current) / static_cast<float>(steps);
}

template <class T>
void PlayCount(engine::Text& label, T current, T endValue, float duration,
               std::function<void()> onCompleted) {
    label.text = ShownNumber(current);
    const int steps = TextNumberAnimHelper::Steps(duration);
    // Counting only goes upwards, so a lower end value is shown at once, with the callback run
    // before returning. Leaving here for zero steps also keeps CountStep from dividing by zero.
    if (endValue < current || steps <= 0) {
        label.text = ShownNumber(endValue);
        if (onCompleted) onCompleted();
        return;
    }
    label.StartCoroutine(CountLabel(&label, current, endValue, CountStep(current, endValue, steps),
                                    steps, std::move(onCompleted)));
}

}  // namespace

int TextNumberAnimHelper::Steps(float duration) {
    // Rounds to the nearest whole step, so a duration under half a step gives 0 and the end value
    // appears at once.
    return static_cast<int>(std::nearbyint(duration / StepSeconds));
}

// The overload decides the look: this one counts in whole numbers, the float one shows two
// decimals.
void TextNumberAnimHelper::PlayNumberChangeAnim(engine::Text& label, std::int64_t current,
                                                std::int64_t endValue, float duration,
                                                std::function<void()> onCompleted) {
    PlayCount(label, current, endValue, duration, std::move(onCompleted));
}

void TextNumberAnimHelper::PlayNumberChangeAnim(engine::Text& label, float current, float endValue,
                                                float duration, std::function<void()> onCompleted) {
    PlayCount(label, current, endValue, duration, std::move(onCompleted));
}
