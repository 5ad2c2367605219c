/*
 * Turns the engine's pointer events into plain callbacks without arguments, ignoring an event
 * whose callback is empty. GameActor::AddPointerAction installs the same set on the building's box
 * and on its label's box, so the actor cannot tell which was pressed.
 */
#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Input.h"

// Receives the engine's pointer events on an actor's touch box and forwards them.
class GameActorPointerHandler : public engine::Component,
                                public engine::IPointerDownHandler,
                                public engine::IPointerEnterHandler,
                                public engine::IPointerExitHandler,
                                public engine::IPointerUpHandler {
public:
    // Once installed, these hold a raw pointer to the actor, so they must not be called after it
    // is destroyed.
    std::function<void()> OnPointerDownAction, OnPointerUpAction, OnPointerExitAction,
        OnPointerEnterAction;

    void OnPointerDown(const engine::PointerEventData&) override {
        if (OnPointerDownAction) OnPointerDownAction();
    }
    void OnPointerEnter(const engine::PointerEventData&) override {
        if (OnPointerEnterAction) OnPointerEnterAction();
    }
    void OnPointerExit(const engine::PointerEventData&) override {
        if (OnPointerExitAction) OnPointerExitAction();
    }
    void OnPointerUp(const engine::PointerEventData&) override {
        if (OnPointerUpAction) OnPointerUpAction();
    }
};
