#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

// Plays the button tap when the button on its own object is pressed, while active.
class ButtonTapAuido : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _tap = 0;
};

// The same for a toggle's value change.
class ToggleTapAudio : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _tap = 0;
};
