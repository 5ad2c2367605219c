/*
 * A click or an Init sets the switch's state first, then a tween moves the knob, and the images
 * follow on arrival. The other two components relay toggle changes upwards: a button passes on its
 * engine toggle's event, and a group turns that into an index. Subscriptions last from enable to
 * disable.
 */
#include "widgets/SwitchToggle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "framework/EngineExtension.h"

void SwitchToggle::OnEnable() {
    if (button) _click = button->onClick.Add([this] { Click(); });
}

void SwitchToggle::OnDisable() {
    if (button) button->onClick.Remove(_click);
    _slide.Kill();
}

void SwitchToggle::Click() {
    _isOn = !_isOn;
    Slide(true);
}

void SwitchToggle::Init(bool isOn) {
    _isOn = isOn;
    Slide(false);
}

// Drops any running slide first, so that two tweens don't pull the knob at once. The state is
// already set here, so IsOn may differ from the images until arrival. With no knob, arrival is
// immediate.
void SwitchToggle::Slide(bool notify) {
    _slide.Kill();
    auto arrive = [this, notify] {
        EngineExtension::SetActiveAvoidNullError(onImage, _isOn);
        EngineExtension::SetActiveAvoidNullError(offImage, !_isOn);
        if (notify) OnValueChange.Invoke(_isOn);
    };
    if (!knob) {
        arrive();
        return;
    }
    engine::RectTransform* k = knob;
    _slide = engine::Engine::Get()
                 .tweens()
                 .To([k] { return k->anchoredPosition.x; },
                     [k](float x) { k->anchoredPosition.x = x; }, _isOn ? onX : offX, moveDuration)
                 .SetTarget(&knob->gameObject())
                 .OnComplete(arrive);
}

void CustomToggleButton::OnEnable() {
    if (toggle)
        _changed = toggle->onValueChanged.Add([this](bool isOn) { OnChange.Invoke(isOn, this); });
}

void CustomToggleButton::OnDisable() {
    if (toggle) toggle->onValueChanged.Remove(_changed);
}

void CustomToggleButton::Selected() {
    if (toggle) toggle->SetIsOn(true);
}

void CustomToggleGroup::OnEnable() {
    _subs.clear();
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        const int index = static_cast<int>(i);
        // An empty slot stores 0 to keep the ids in step with `toggles`, as OnDisable pairs them
        // by position.
        _subs.push_back(
            toggles[i] ? toggles[i]->OnChange.Add([this, index](bool isOn, CustomToggleButton*) {
                // Turning off is not passed on, so moving from one button to another reports just
                // the new index.
                if (isOn) OnToggleChange.Invoke(index);
            })
                       : 0);
    }
}

void CustomToggleGroup::OnDisable() {
    for (std::size_t i = 0; i < toggles.size() && i < _subs.size(); ++i)
        if (toggles[i]) toggles[i]->OnChange.Remove(_subs[i]);
    _subs.clear();
}

void CustomToggleGroup::SelectToggle(int index) {
    if (index < 0 || index >= static_cast<int>(toggles.size())) return;
    if (auto* t = toggles[static_cast<std::size_t>(index)]) t->Selected();
}
