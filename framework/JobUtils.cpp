/*
 * Turns a callback into a job: a small routine waits, then calls it, and Job::Make starts that
 * routine on the job driver.
 */
#include "framework/JobUtils.h"

#include "framework/Job.h"
#include "framework/Yielders.h"

std::shared_ptr<Job> JobUtils::Delay(float delay, Task task) {
    return Job::Make(DoTask(std::move(task), delay));
}

std::shared_ptr<Job> JobUtils::DelayNextFrame(Task task) {
    return Job::Make(DoTaskNextFrame(std::move(task)));
}

// The task is taken by value so that it lives in the coroutine's frame during the wait; a
// reference would dangle.
engine::Routine JobUtils::DoTask(Task task, float delay) {
    co_await Yielders::Get(delay);
    if (task) task();
}

engine::Routine JobUtils::DoTaskNextFrame(Task task) {
    co_await Yielders::EndOfFrame();
    if (task) task();
}
