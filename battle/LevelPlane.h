#pragma once
#include <functional>

#include "engine/Component.h"

// The level's background surface; presses on empty ground land here.
class LevelPlane : public engine::Component {
public:
    std::function<void()> OnPointerDownAction;

    void OnPointerDown() {
        if (OnPointerDownAction) OnPointerDownAction();
    }
};
