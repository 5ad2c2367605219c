#pragma once
#include "engine/Component.h"

namespace engine {
class Animator;
}

// Keeps a gift (a video offer's icon) hopping: sets its animator's bool "IsJumping"
// each time it is enabled, when the animator is there and enabled.
class GiftJumpAutoPlay : public engine::Component {
public:
    static constexpr const char* JumpingBool = "IsJumping";
    engine::Animator* animator = nullptr;  // null: the one on this object, found when created

    void Awake() override;
    void OnEnable() override;
};
