#pragma once
#include <functional>

#include "engine/Component.h"

// Receives the engine's pointer events on an actor's touch box and forwards them.
class GameActorPointerHandler : public engine::Component {
public:
    std::function<void()> OnPointerDownAction, OnPointerUpAction, OnPointerExitAction, OnPointerEnterAction;

    void OnPointerDown() {
        if (OnPointerDownAction) OnPointerDownAction();
    }
    void OnPointerEnter() {
        if (OnPointerEnterAction) OnPointerEnterAction();
    }
    void OnPointerExit() {
        if (OnPointerExitAction) OnPointerExitAction();
    }
    void OnPointerUp() {
        if (OnPointerUpAction) OnPointerUpAction();
    }
};
