#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class Button;
class Selectable;
}  // namespace engine
class ToggleButton;

// Plays the button tap when the button of its object is pressed.
class ButtonTapAuido : public engine::Component {
public:
    engine::Button* button = nullptr;  // null: the button of this object
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Button* _bound = nullptr;
    engine::EventId _sub = 0;
};

// Plays the button tap when the toggle of its object changes.
class ToggleTapAudio : public engine::Component {
public:
    ToggleButton* toggle = nullptr;  // null: the toggle of this object
    void OnEnable() override;
    void OnDisable() override;

private:
    ToggleButton* _bound = nullptr;
    engine::EventId _sub = 0;
};

// Sinks a control a little while a finger holds it and springs it back on release.
class ButtonPressScale : public engine::Component {
public:
    engine::Selectable* target = nullptr;  // null: the control of this object
    float pressedScale = 0.92f;
    float speed = 14;  // of the way per second towards the wanted size

    float Scale() const { return _scale; }
    void LateUpdate() override;
    void OnDisable() override;

private:
    float _scale = 1;
};
