#pragma once
#include <cstdint>

namespace engine {

class Engine;

// What differs between a windowed and a headless run: where events come from,
// how a frame is shown and how time moves between frames.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Pumps platform events; false once the run should end.
    virtual bool BeginFrame(Engine& engine) = 0;
    // Presents the frame and waits (or steps the fake clock) until the next one.
    virtual void EndFrame(Engine& engine) = 0;
};

// Advances the fake clock by a fixed step per frame, as fast as the machine allows.
class HeadlessDriver final : public FrameDriver {
public:
    explicit HeadlessDriver(double fps) : _step(1.0 / fps) {}
    bool BeginFrame(Engine& engine) override;
    void EndFrame(Engine& engine) override;
    double Step() const { return _step; }

private:
    double _step;
};

// Runs frames until the driver or the game asks to stop, or maxFrames (if > 0).
// Returns the number of frames run.
std::int64_t RunMainLoop(Engine& engine, FrameDriver& driver, std::int64_t maxFrames = 0);

}  // namespace engine
