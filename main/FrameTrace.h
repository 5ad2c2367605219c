#pragma once
#include <cstdio>
#include <memory>

#include "engine/Event.h"

namespace engine {
class Engine;
}

// A line per frame of what the frame saw: its number, clock step, game and real time, the
// wall clock, the scene, the pause, the pointer and the generator's next draw before and
// after the frame. A window's battle and its replay traced side by side show the first
// frame where they part. Added to the end of the file LINEHOLDS_FRAME_TRACE names, when it
// is set, after a line "run <kind> <pid>", so that both runs can share one file.
class FrameTrace {
public:
    // Null when the variable is not set; an error line on stderr when the file cannot be
    // written, and no trace.
    static std::unique_ptr<FrameTrace> FromEnvironment(engine::Engine& engine, const char* kind);
    FrameTrace(engine::Engine& engine, std::FILE* file);
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

private:
    void OnBeginFrame();
    void OnEndFrame();

    engine::Engine& _engine;
    std::FILE* _file;
    engine::EventId _begin = 0, _end = 0;
};
