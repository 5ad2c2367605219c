#include "widgets/TapAudio.h"

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "widgets/AudioClipHelper.h"

namespace {
void Tap() {
    if (AudioClipHelper::IsInited()) AudioClipHelper::Instance()->PlayButtonTap();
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

void ToggleTapAudio::OnEnable() {
    if (auto* toggle = gameObject().GetComponent<engine::Toggle>())
        _tap = toggle->onValueChanged.Add([](bool) { Tap(); });
}

void ToggleTapAudio::OnDisable() {
    if (auto* toggle = gameObject().GetComponent<engine::Toggle>())
        toggle->onValueChanged.Remove(_tap);
    _tap = 0;
}
