#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Input.h"

// The level's background surface: presses that hit no building land here.
class LevelPlane : public engine::Component, public engine::IPointerDownHandler {
public:
    std::function<void()> OnPointerDownAction;

    void OnPointerDown(const engine::PointerEventData&) override {
        if (OnPointerDownAction) OnPointerDownAction();
    }
    void OnEnable() override;
    void OnDisable() override;
};
