#pragma once
#include <functional>
#include <memory>

#include "engine/Coroutine.h"

class Job;

// The two delayed calls the game uses most, as jobs on the main thread.
class JobUtils {
public:
    using Task = std::function<void()>;

    // Runs `task` once, one frame plus `delay` seconds of game time after the call.
    static std::shared_ptr<Job> Delay(float delay, Task task);
    // Runs `task` once at the end of the next frame.
    static std::shared_ptr<Job> DelayNextFrame(Task task);

    static engine::Routine DoTask(Task task, float delay);
    static engine::Routine DoTaskNextFrame(Task task);
};
