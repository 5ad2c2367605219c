#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Tween.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Toggle;
}  // namespace engine

// A sliding on/off switch: a click flips it and slides the knob to `onX` or `offX`;
// once there the matching image shows and OnValueChange is raised.
class SwitchToggle : public engine::Component {
public:
    engine::Button* button = nullptr;
    engine::RectTransform* knob = nullptr;
    engine::GameObject* onImage = nullptr;
    engine::GameObject* offImage = nullptr;
    float onX = -1, offX = 1;
    float moveDuration = 0.5f;  // seconds of game time
    engine::Event<bool> OnValueChange;

    bool IsOn() const { return _isOn; }
    // What a click does.
    void Click();
    // Slides to the state without the event.
    void Init(bool isOn);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Slide(bool notify);
    bool _isOn = false;
    engine::EventId _click = 0;
    engine::TweenHandle _slide;
};

// Wraps an engine toggle: its value changes come out as OnChange(isOn, this).
class CustomToggleButton : public engine::Component {
public:
    engine::Toggle* toggle = nullptr;
    engine::Event<bool, CustomToggleButton*> OnChange;
    // Turns it on, as a click would.
    void Selected();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _changed = 0;
};

// Raises OnToggleChange(index) when one of its buttons turns on.
class CustomToggleGroup : public engine::Component {
public:
    std::vector<CustomToggleButton*> toggles;
    engine::Event<int> OnToggleChange;
    void SelectToggle(int index);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<engine::EventId> _subs;
};
