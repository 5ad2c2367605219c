/*
 * Finds an animator at creation unless one was assigned, then triggers it on each enable.
 */
#include "services/AutoShowPopup.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"

void AutoShowPopup::Awake() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void AutoShowPopup::OnEnable() {
    if (animator) animator->SetTrigger(ShowTrigger);
}
