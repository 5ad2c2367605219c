/*
 * Runs a routine step by step inside a driver coroutine hosted by the JobManager. Make builds the
 * job and may call Start, which sets the running flag and launches Drive; Drive then checks the
 * flags before each step and passes the routine's own waits on to the scheduler. Pause, Unpause
 * and Kill only change flags, so they take effect at the driver's next check. The flags sit behind
 * a mutex because a delayed kill sets them from another thread; everything else in the job is left
 * to the main thread.
 */
#include "framework/Job.h"

#include <chrono>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "engine/BlockPool.h"
#include "framework/JobManager.h"
#include "framework/Log.h"

namespace {
// Marks the driver's frame as existing for as long as it does, also when the
// scheduler drops it without letting it finish.
struct AliveGuard {
    bool& flag;
    explicit AliveGuard(bool& f) : flag(f) { flag = true; }
    ~AliveGuard() { flag = false; }
    // A copy would clear the flag when it was destroyed, while the driver's frame still existed.
    AliveGuard(const AliveGuard&) = delete;
    AliveGuard& operator=(const AliveGuard&) = delete;
};
}  // namespace

Job::Job(Tag, engine::Routine routine, bool startImmediately)
    : _routine(std::move(routine)), _startImmediately(startImmediately) {}

std::shared_ptr<Job> Job::Make(engine::Routine routine, engine::Object* client) {
    return Make(std::move(routine), true, false, client);
}

std::shared_ptr<Job> Job::MakeImmediately(engine::Routine routine, engine::Object* client) {
    return Make(std::move(routine), true, true, client);
}

std::shared_ptr<Job> Job::Make(engine::Routine routine, bool shouldStart, bool startImmediately,
                               engine::Object* client) {
    // From the block pool: delays are made every few frames of a battle.
    auto job = std::allocate_shared<Job>(engine::PoolAllocator<Job>{}, Tag{}, std::move(routine),
                                         startImmediately);
    // Listed before Start, because a job that begins at once may also finish inside Start, and
    // Drive must then find it in the list to remove it.
    if (client) {
        job->Client = engine::MakeWeak(client);
        JobManager::AddJob(job);
    }
    if (shouldStart) job->Start();
    return job;
}

bool Job::Running() const {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().running;
}

bool Job::Paused() const {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().paused;
}

void Job::Start() {
    if (_started) {
        Tessel::Log::Warning("Job.Start: the job was already started");
        return;
    }
    JobManager* manager = JobManager::Instance();
    // Leaves _started false, so this call does not use up the job's single start.
    if (!manager) return;  // quitting
    _started = true;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Must be set before the driver is launched: Drive leaves its loop as soon as it reads
        // false here.
        State().running = true;
    }
    if (manager->StartCoroutine(Drive(shared_from_this())) == 0) {
        // The manager's object is inactive (the engine logged it): the job never runs.
        std::lock_guard<std::mutex> guard(State().lock);
        State().running = false;
    }
}

engine::Routine Job::StartAsCoroutine() {
    return AwaitDriver(shared_from_this());
}

engine::Routine Job::AwaitDriver(std::shared_ptr<Job> job) {
    // On a job already started this only logs the warning, and the wait below still follows the
    // existing driver. If no driver could be launched, the flag is false and the wait ends at
    // once.
    job->Start();
    while (job->_driverAlive) co_await engine::Wait::NextFrame();
}

void Job::Pause() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().paused = true;
}

void Job::Unpause() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().paused = false;
}

void Job::Flags::Kill() {
    std::lock_guard<std::mutex> guard(lock);
    jobWasKilled = true;
    running = false;
    paused = false;
}

void Job::Kill() {
    State().Kill();
}

void Job::Kill(float delayInSeconds) {
    // Fractions of a millisecond are cut off: 1.5 seconds gives 1500 ms, 0.0005 gives 0.
    const auto delay = std::chrono::milliseconds(static_cast<long long>(delayInSeconds * 1000.0f));
    // Only the first delayed kill creates the shared copy, taking over the current values so that
    // a paused job stays paused. From then on State() returns the copy, for the driver and the
    // timer alike.
    if (!_sharedFlags) {
        auto shared = std::make_shared<Flags>();
        std::lock_guard<std::mutex> guard(_flags.lock);
        shared->running = _flags.running;
        shared->paused = _flags.paused;
        shared->jobWasKilled = _flags.jobWasKilled;
        _sharedFlags = std::move(shared);
    }
    try {
        // The thread captures the flags' shared_ptr by value, so they outlive the job if it is
        // dropped during the sleep.
        std::thread([flags = _sharedFlags, delay] {
            std::this_thread::sleep_for(delay);
            flags->Kill();
        }).detach();
    } catch (const std::system_error& e) {
        Tessel::Log::Error(std::string("Job.Kill: no timer thread for the delayed kill: ") +
                           e.what());
    }
}

// Leaves jobWasKilled alone: a job that runs out reports false, but one killed during its last
// step still reports true.
void Job::Finish() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().running = false;
}

engine::Routine Job::Drive(std::shared_ptr<Job> job) {
    // Declared first, so it is destroyed last: the flag stays true through OnComplete, and a
    // routine awaiting the job resumes only after the handlers have run.
    AliveGuard alive(job->_driverAlive);
    if (!job->_startImmediately) co_await engine::Wait::NextFrame();
    for (;;) {
        bool running = false;
        bool paused = false;
        {
            // The lock is held just for the two reads. Keeping it across a co_await would block a
            // timer's kill, and Finish would lock the same mutex again.
            std::lock_guard<std::mutex> guard(job->State().lock);
            running = job->State().running;
            paused = job->State().paused;
        }
        if (!running) break;
        if (paused) {
            co_await engine::Wait::NextFrame();
            continue;
        }
        bool more = false;
        try {
            // After an exception `more` is still false, so the job ends as if its routine had run
            // out, and OnComplete gets false unless it was also killed.
            more = job->_routine.Step();
        } catch (const std::exception& e) {
            Tessel::Log::Error(std::string("Job routine threw: ") + e.what());
        } catch (...) {
            Tessel::Log::Error("Job routine threw an unknown exception");
        }
        if (more) {
            // A kill during this wait is noticed only when the wait is over: killed half a second
            // into a two-second wait, the job ends after the full two seconds.
            co_await job->_routine.PendingWait();
        } else {
            job->Finish();
        }
    }
    // Done before OnComplete, so a handler that counts or stops client jobs no longer finds this
    // one.
    if (job->HasClient()) JobManager::RemoveJob(job);
    bool killed = false;
    {
        std::lock_guard<std::mutex> guard(job->State().lock);
        killed = job->State().jobWasKilled;
    }
    job->OnComplete.Invoke(killed);
}
