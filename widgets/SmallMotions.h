#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"

namespace engine {
class Animator;
enum class AnimatorMotion : std::uint8_t;
class ContentSizeFitter;
class Text;
}  // namespace engine
class IntNumberDisplayer;

// Moves its object round a circle about `origin`; the angle, in radians, grows by
// `rotateSpeed` a second and starts again from 0 when it reaches 360.
class CircleMover : public engine::Component {
public:
    float radius = 200;
    engine::Vec3 origin;
    float rotateSpeed = 1;
    float angle = 0;
    void Update() override;
};

// Floats its object: its starting position plus `Speed` times `Curve` at the time since
// it started, the curve played forwards and back again.
class ObjectFloater : public engine::Component {
public:
    struct Key {
        float time, value;
    };
    engine::Vec3 Speed{0, 1, 0};
    std::vector<Key> Curve{{0, 0}, {1, 1}};  // by time; straight between keys
    // The curve at `t`, bounced between its first and last key's times.
    float CurveAt(float t) const;
    void Start() override;
    void Update() override;

private:
    engine::Vec3 _start;
    float _time = 0;
};

// Turns its object every frame to face the way the main camera does.
class SoomthLookerCamera : public engine::Component {
public:
    void LateUpdate() override;
};

// Breathes: the scale goes up and down between 0.9 and 1.3 by a tenth each frame,
// from 1.
class ObjectScaleBreath : public engine::Component {
public:
    float Scale() const { return static_cast<float>(_tenths) / 10.f; }
    void Update() override;

private:
    int _tenths = 10;
    int _way = 1;
};

// Starts its animator after a random wait within `randomRange` seconds, so that a row
// of them does not move in step.
class AnimatorRandomStarter : public engine::Component {
public:
    engine::Animator* animator = nullptr;
    engine::Vec2 randomRange{0, 1};
    void OnEnable() override;

private:
    engine::Routine StartLater(float seconds);
};

// Makes its content-size fitter size its rectangle again every frame, along one axis.
class ContentSizeFitterUpdater : public engine::Component {
public:
    engine::ContentSizeFitter* fitter = nullptr;
    bool IsVertical = true;
    void Update() override;
};

// Shows a lives count through a number display, only when it changes.
class LifeDisplayBar : public engine::Component {
public:
    IntNumberDisplayer* display = nullptr;
    void SetLives(std::int32_t lives);

private:
    bool _shown = false;
    std::int32_t _lives = 0;
};

// Safe calls on an animator that may be missing or switched off: each does nothing (or
// reads false) unless it exists and is enabled on an active object. The engine's animator
// knows triggers and bools, each playing one of its motions.
class AnimatorHelper {
public:
    static bool Usable(const engine::Animator* animator);
    static void SetTrigger(engine::Animator* animator, const std::string& name);
    static void SetBool(engine::Animator* animator, const std::string& name, bool value);
    static bool GetBool(const engine::Animator* animator, const std::string& name);
    static bool IsPlaying(const engine::Animator* animator, engine::AnimatorMotion motion);
    // Checks the name first, so that a missing one is no warning.
    static bool IsParameterExit(const engine::Animator* animator, const std::string& name);
    static void SetTriggerIfExitParameter(engine::Animator* animator, const std::string& name);
    static void SetBoolIfExitParameter(engine::Animator* animator, const std::string& name,
                                       bool value);
};

// Counts a label from one number to another in steps of a twentieth of a second.
class TextNumberAnimHelper {
public:
    static constexpr float StepSeconds = 0.05f;
    // Whole numbers step by at least 1. A count down shows the end at once.
    static void PlayNumberChangeAnim(engine::Text& label, std::int64_t current,
                                     std::int64_t endValue, float duration,
                                     std::function<void()> onCompleted = {});
    // Shown with two decimals.
    static void PlayNumberChangeAnim(engine::Text& label, float current, float endValue,
                                     float duration, std::function<void()> onCompleted = {});
    // The steps a count of `duration` takes: duration over a step, halves to even.
    static int Steps(float duration);
};
