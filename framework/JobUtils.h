#pragma once
#include <memory>

#include "engine/Coroutine.h"
#include "engine/InlineFunction.h"

class Job;

// The two delayed calls the game uses most, as jobs on the main thread.
class JobUtils {
public:
    // Kept inside the routine's frame: a few handles, numbers and a callback fit, so a
    // delay made mid-battle allocates nothing.
    using Task = engine::InlineFunction<void(), 80>;

    // Runs `task` once, one frame plus `delay` seconds of game time after the call.
    static std::shared_ptr<Job> Delay(float delay, Task task);
    // Runs `task` once at the end of the next frame.
    static std::shared_ptr<Job> DelayNextFrame(Task task);

    static engine::Routine DoTask(Task task, float delay);
    static engine::Routine DoTaskNextFrame(Task task);
};
