/*
 * Checks the real-time clock once per frame; a zero or negative time ends without suspending.
 */
#include "framework/Yielders.h"

#include "engine/Engine.h"

engine::Routine Yielders::WaitForRealSeconds(float time) {
    const auto& clock = engine::Engine::Get().time();
    const double until = clock.realtimeSinceStartup() + time;
    while (clock.realtimeSinceStartup() < until) co_await engine::Wait::NextFrame();
}
