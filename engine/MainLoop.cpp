/*
 * Runs the engine frame by frame: the driver begins a frame, the engine ticks, the driver ends it.
 * A quit requested during a tick still gets its EndFrame and is counted.
 */
#include "engine/MainLoop.h"

#include "engine/Engine.h"

namespace engine {

bool HeadlessDriver::BeginFrame(Engine& engine) {
    return !engine.QuitRequested();
}

void HeadlessDriver::EndFrame(Engine& engine) {
    if (FakeClock* fake = engine.time().fakeClock()) fake->Advance(_step);
}

std::int64_t RunMainLoop(Engine& engine, FrameDriver& driver, std::int64_t maxFrames) {
    std::int64_t frames = 0;
    while ((maxFrames <= 0 || frames < maxFrames) && driver.BeginFrame(engine)) {
        engine.Tick();
        ++frames;
        driver.EndFrame(engine);
        if (engine.QuitRequested()) break;
    }
    return frames;
}

}  // namespace engine
