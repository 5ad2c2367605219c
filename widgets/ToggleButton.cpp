/*
 * A button stores its state, updates its looks and then raises OnChange. A group listens to that
 * event, resets the other buttons and reports the index of the one turned on.
 */
#include "widgets/ToggleButton.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/UIControls.h"

void ToggleButton::ShowState() {
    if (onObj && onObj->activeSelf() != _isOn) onObj->SetActive(_isOn);
    if (offObj && offObj->activeSelf() == _isOn) offObj->SetActive(!_isOn);
}

void ToggleButton::SetIsOn(bool isOn) {
    // Clicking a button that is already on, without `canCancel`, ends here and raises nothing.
    if (_isOn == isOn) return;
    _isOn = isOn;
    ShowState();
    OnChange.Invoke(_isOn, this);
}

void ToggleButton::Reset(bool isOn) {
    _isOn = isOn;
    ShowState();
}

void ToggleButton::Click() {
    SetIsOn(canCancel ? !_isOn : true);
}

void ToggleButton::OnEnable() {
    ShowState();
    if (button) _click = button->onClick.Add([this] { Click(); });
}

void ToggleButton::OnDisable() {
    if (button) button->onClick.Remove(_click);
    _click = 0;
}

void ToggleGroup::AddToggle(ToggleButton* toggle) {
    if (!toggle || std::find(_toggles.begin(), _toggles.end(), toggle) != _toggles.end()) return;
    _toggles.push_back(toggle);
    _subs.push_back(
        {engine::MakeWeak(toggle), toggle->OnChange.Add([this](bool on, ToggleButton* t) {
             if (on) TurnedOn(t);
         })});
}

// An index outside the list, such as -1, turns all of them off.
void ToggleGroup::Init(int index) {
    for (std::size_t i = 0; i < _toggles.size(); ++i)
        _toggles[i]->Reset(static_cast<int>(i) == index);
}

// Uses Reset for the others, so their listeners hear nothing and the group is not called back.
void ToggleGroup::TurnedOn(ToggleButton* toggle) {
    int index = -1;
    for (std::size_t i = 0; i < _toggles.size(); ++i) {
        if (_toggles[i] == toggle) {
            index = static_cast<int>(i);
        } else {
            _toggles[i]->Reset(false);
        }
    }
    if (index >= 0) OnToggleChange.Invoke(index);
}

void ToggleGroup::OnDestroy() {
    for (Entry& e : _subs) {
        // The weak reference skips buttons destroyed before the group.
        if (ToggleButton* t = e.toggle.Get()) t->OnChange.Remove(e.sub);
    }
    _subs.clear();
}
