#pragma once
#include "engine/Component.h"

namespace engine {
class Animator;
}

// Pops its popup in each time it is shown: gives its animator the trigger "Show"
// whenever it is enabled.
class AutoShowPopup : public engine::Component {
public:
    static constexpr const char* ShowTrigger = "Show";
    engine::Animator* animator = nullptr;  // null: the one on this object, found when created

    void Awake() override;
    void OnEnable() override;
};
