#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class Button;
}

// A hidden tester control on a button: the eighth click in a row (and every later
// one) marks the installation as non-organic. Counting starts anew each time it is
// enabled.
class OrganicInstallExtra : public engine::Component {
public:
    static constexpr int ClicksToSwitch = 8;

    int clickCount = 0;
    engine::Button* btn = nullptr;  // on the same object, found when made

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClickSelf();

private:
    engine::EventId _click = 0;
};
