/*
 * Moves bars towards a target fraction at a steady speed. UpdateProgress stores the target and
 * enables the component; Update reads the shown fraction back from the widget through
 * CurrentPercentage, steps it with Show, and on arrival calls Arrived and disables itself. The
 * widget's own size or value is the state, so resizing it elsewhere shifts the motion.
 */
#include "widgets/ProgressBars.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {
// A reversed range works too: empty 100, full 0 and value 25 give 0.75. A range of zero length
// counts as full, avoiding a division by zero.
float Fraction(float value, float empty, float full) {
    const float span = full - empty;
    return span != 0 ? std::clamp((value - empty) / span, 0.f, 1.f) : 1.f;
}
// Within 0.1 of full, as the bar's own measure.
bool NearlyFull(float value, float full) {
    return std::abs(full - value) <= 0.1f;
}
}  // namespace

void ProgressMover::UpdateProgress(float percentage) {
    _target = std::isfinite(percentage) ? std::clamp(percentage, 0.f, 1.f) : _target;
    SetEnabled(true);
}

void ProgressMover::Update() {
    const float step = barMoveSpeed * engine::Engine::Get().time().deltaTime();
    const float now = CurrentPercentage();
    // Without the snap a step could overshoot and the bar would swing around its target.
    if (std::abs(_target - now) <= step) {
        Show(_target);
        Arrived(_target);
        SetEnabled(false);
        return;
    }
    Show(now < _target ? now + step : now - step);
}

void ProgressBar::Reset(float percentage) {
    Show(std::clamp(percentage, 0.f, 1.f));
}

float ProgressBar::CurrentPercentage() const {
    return bar ? Fraction(bar->sizeDelta.x, emptyWidthValue, fullWidthValue) : _target;
}

void ProgressBar::Show(float fraction) {
    if (bar) bar->sizeDelta.x = emptyWidthValue + (fullWidthValue - emptyWidthValue) * fraction;
}

void ProgressBar::Arrived(float) {
    if (bar && NearlyFull(bar->sizeDelta.x, fullWidthValue)) OnProgressOver.Invoke();
}

void ProgressBarVertical::Reset(float percentage) {
    Show(std::clamp(percentage, 0.f, 1.f));
}

float ProgressBarVertical::CurrentPercentage() const {
    return bar ? Fraction(bar->sizeDelta.y, emptyHeightValue, fullHeightValue) : _target;
}

void ProgressBarVertical::Show(float fraction) {
    if (bar) bar->sizeDelta.y = emptyHeightValue + (fullHeightValue - emptyHeightValue) * fraction;
}

void ProgressBarVertical::Arrived(float) {
    if (bar && NearlyFull(bar->sizeDelta.y, fullHeightValue)) OnProgressOver.Invoke();
}

void ProgressSliderBarFilled::Reset(float percentage) {
    const float p = std::clamp(percentage, 0.f, 1.f);
    Show(p);
    _target = p;
    // Enabled although already at the target, so that the next Update raises OnProgressStop.
    SetEnabled(true);
}

float ProgressSliderBarFilled::CurrentPercentage() const {
    return slider ? slider->normalizedValue() : _target;
}

void ProgressSliderBarFilled::Show(float fraction) {
    if (slider)
        slider->SetValue(slider->minValue + (slider->maxValue - slider->minValue) * fraction);
}

void ProgressSliderBarFilled::Arrived(float fraction) {
    OnProgressStop.Invoke();
    // `fraction` is the clamped target, so the exact test works; 0.999 stops but isn't over.
    if (fraction >= 1.f) OnProgressOver.Invoke();
}
