#pragma once
#include <memory>
#include <vector>

#include "framework/ComponentSingleton.h"

class Job;

// Hosts the drivers of running jobs and keeps the jobs made with a client, so that
// they can be stopped by client. The client list outlives any one manager.
class JobManager : public Tessel::ComponentSingleton<JobManager> {
public:
    static void AddJob(const std::shared_ptr<Job>& job);
    static void RemoveJob(const std::shared_ptr<Job>& job);
    // Kills every job whose client is still alive and is `client` (which may be a dangling
    // pointer to a destroyed object: it is only compared). Does nothing while quitting.
    static void Stop(const engine::Object* client);
    // Stops every driver on this manager and forgets the client list; no OnComplete is raised.
    void StopAll();

    // Client jobs still listed (finished ones have removed themselves).
    static std::size_t ClientJobCount();

private:
    static std::vector<std::weak_ptr<Job>>& Jobs();
    // Weak: a job that was never started and was dropped by its caller leaves no trace.
    static inline std::vector<std::weak_ptr<Job>> _jobs;
    static inline bool _resetRegistered = false;
};
