#pragma once
#include <memory>
#include <mutex>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"

// A step-wise routine run on the JobManager that can be paused, killed (at once or
// after a real-time delay) and awaited. Jobs are shared: the caller, the manager's
// client list and the running driver all hold them.
class Job : public std::enable_shared_from_this<Job> {
    struct Tag {};

public:
    Job(Tag, engine::Routine routine, bool startImmediately);
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Raised once when the job ends: true when it was killed, false when its routine ran out.
    engine::Event<bool> OnComplete;
    // Set only when the job was made with a client; reads as none once that object is gone.
    engine::Weak<engine::Object> Client;

    // The first step of the routine comes one frame later.
    static std::shared_ptr<Job> Make(engine::Routine routine, engine::Object* client = nullptr);
    // The first step of the routine is taken at once.
    static std::shared_ptr<Job> MakeImmediately(engine::Routine routine,
                                                engine::Object* client = nullptr);
    // With shouldStart false the job waits for Start.
    static std::shared_ptr<Job> Make(engine::Routine routine, bool shouldStart,
                                     bool startImmediately, engine::Object* client = nullptr);

    bool Running() const;
    bool Paused() const;
    bool HasClient() const { return Client.Raw() != nullptr; }

    // A job starts once; later calls log a warning and do nothing.
    void Start();
    // Starts the job and finishes when its driver has, so another routine can await it.
    engine::Routine StartAsCoroutine();
    void Pause();
    void Unpause();
    // The job ends the next time its driver runs; its routine takes no further step.
    void Kill();
    // Kills after a delay measured by a system timer, independent of frames.
    void Kill(float delayInSeconds);

private:
    struct Flags {
        mutable std::mutex lock;
        bool running = false;
        bool paused = false;
        bool jobWasKilled = false;
        void Kill();
    };
    // The flags live in the job, until a delayed kill shares them with its timer, which
    // must never own (and so destroy) the job itself: that would tear down the
    // routine's frame off the main thread. Only those jobs pay for a shared copy.
    Flags& State() const { return _sharedFlags ? *_sharedFlags : _flags; }
    static engine::Routine Drive(std::shared_ptr<Job> job);
    static engine::Routine AwaitDriver(std::shared_ptr<Job> job);
    void Finish();

    mutable Flags _flags;
    std::shared_ptr<Flags> _sharedFlags;
    engine::Routine _routine;
    bool _startImmediately = false;
    bool _started = false;
    bool _driverAlive = false;  // true while the driver routine's frame exists
};
