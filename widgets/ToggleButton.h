#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// A button with an on look and an off look. A click turns it on, or flips it when
// `canCancel` is set; a new state shows the matching look and raises OnChange.
class ToggleButton : public engine::Component {
public:
    engine::Button* button = nullptr;
    engine::GameObject* onObj = nullptr;
    engine::GameObject* offObj = nullptr;
    bool canCancel = false;
    engine::Event<bool, ToggleButton*> OnChange;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool isOn);
    // Sets the state and its look without raising OnChange.
    void Reset(bool isOn);
    // What a click does.
    void Click();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowState();
    bool _isOn = false;
    engine::EventId _click = 0;
};

// Keeps one ToggleButton of its list on: when one turns on the others go off and
// OnToggleChange(index) is raised.
class ToggleGroup : public engine::Component {
public:
    engine::Event<int> OnToggleChange;

    void AddToggle(ToggleButton* toggle);
    // Shows only `index` as on, without events.
    void Init(int index);
    const std::vector<ToggleButton*>& Toggles() const { return _toggles; }

    void OnDestroy() override;

private:
    struct Entry {
        engine::Weak<ToggleButton> toggle;
        engine::EventId sub;
    };
    void TurnedOn(ToggleButton* toggle);
    std::vector<ToggleButton*> _toggles;
    std::vector<Entry> _subs;
};
