/*
 * Sums frame times and starts again from zero at one second.
 */
#include "framework/OnlineTimeManager.h"

void OnlineTimeManager::Update() {
    _tick += engine::Engine::Get().time().deltaTime();
    if (_tick >= 1.f) _tick = 0;
}
