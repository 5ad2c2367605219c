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

class ToggleButton;

// The same for a toggle's value change: an engine toggle or the game's toggle button.
class ToggleTapAudio : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _tap = 0;
    ToggleButton* _toggleButton = nullptr;  // set while bound to one
};
