/*
 * Starts the hop on each enable; Awake looks up an animator only when none was assigned.
 */
#include "services/GiftJumpAutoPlay.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"

void GiftJumpAutoPlay::Awake() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void GiftJumpAutoPlay::OnEnable() {
    if (animator && animator->isActiveAndEnabled()) animator->SetBool(JumpingBool, true);
}
