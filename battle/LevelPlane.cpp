/*
 * Makes this plane the event system's ground while enabled; disabling withdraws it only if still
 * registered.
 */
#include "battle/LevelPlane.h"

#include "engine/Engine.h"

void LevelPlane::OnEnable() {
    engine::Engine::Get().eventSystem().SetGround(this);
}

void LevelPlane::OnDisable() {
    auto& events = engine::Engine::Get().eventSystem();
    if (events.Ground() == this) events.SetGround(nullptr);
}
