/*
 * Ties the tap sound to controls on the same object, subscribing on enable and unsubscribing on
 * disable with the stored id.
 */
#include "widgets/TapAudio.h"

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "widgets/FeelHooks.h"
#include "widgets/ToggleButton.h"

namespace {
void Tap() {
    FeelHooks::PlayButtonTap();
}
}  // namespace

void ButtonTapAuido::OnEnable() {
    if (auto* button = gameObject().GetComponent<engine::Button>())
        _tap = button->onClick.Add([] { Tap(); });
}

void ButtonTapAuido::OnDisable() {
    if (auto* button = gameObject().GetComponent<engine::Button>()) button->onClick.Remove(_tap);
    _tap = 0;
}

// An engine toggle wins if both kinds are present. `_toggleButton` is set only when the second
// kind is used, which tells OnDisable whose event the id belongs to.
void ToggleTapAudio::OnEnable() {
    if (auto* toggle = gameObject().GetComponent<engine::Toggle>()) {
        _tap = toggle->onValueChanged.Add([](bool) { Tap(); });
    } else if ((_toggleButton = gameObject().GetComponent<ToggleButton>())) {
        _tap = _toggleButton->OnChange.Add([](bool, ToggleButton*) { Tap(); });
    }
}

void ToggleTapAudio::OnDisable() {
    if (_toggleButton) {
        _toggleButton->OnChange.Remove(_tap);
        _toggleButton = nullptr;
    } else if (auto* toggle = gameObject().GetComponent<engine::Toggle>()) {
        toggle->onValueChanged.Remove(_tap);
    }
    _tap = 0;
}
