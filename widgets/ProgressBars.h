#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class RectTransform;
class Slider;
}  // namespace engine

// What every progress bar shares: the shown fraction moves towards the target at
// `barMoveSpeed` per second of game time, snaps once within one frame's step, and the
// bar switches itself off when it has arrived.
class ProgressMover : public engine::Component {
public:
    float barMoveSpeed = 1;
    engine::Event<> OnProgressOver;  // the bar is full

    void UpdateProgress(float percentage);
    float Target() const { return _target; }
    virtual float CurrentPercentage() const = 0;
    void Update() override;

protected:
    virtual void Show(float fraction) = 0;
    // Raised once the shown value arrives at the target.
    virtual void Arrived(float fraction) = 0;
    float _target = 0;
};

// A bar whose width runs from `emptyWidthValue` to `fullWidthValue`.
class ProgressBar : public ProgressMover {
public:
    engine::RectTransform* bar = nullptr;
    float emptyWidthValue = 0;
    float fullWidthValue = 100;

    // Shows the fraction at once; the target stays.
    void Reset(float percentage);
    float CurrentPercentage() const override;

protected:
    void Show(float fraction) override;
    void Arrived(float fraction) override;
};

// The same upright: the bar's height.
class ProgressBarVertical : public ProgressMover {
public:
    engine::RectTransform* bar = nullptr;
    float emptyHeightValue = 0;
    float fullHeightValue = 100;

    void Reset(float percentage);
    float CurrentPercentage() const override;

protected:
    void Show(float fraction) override;
    void Arrived(float fraction) override;
};

// A slider's value from 0 to 1, as the filled bar does it.
class ProgressSliderBarFilled : public ProgressMover {
public:
    engine::Slider* slider = nullptr;
    engine::Event<> OnProgressStop;  // arrived at the target

    // Shows the fraction at once, makes it the target and switches the bar on.
    void Reset(float percentage);
    float CurrentPercentage() const override;

protected:
    void Show(float fraction) override;
    void Arrived(float fraction) override;
};
