#include "framework/JobManager.h"

#include "framework/Job.h"

std::vector<std::weak_ptr<Job>>& JobManager::Jobs() {
    if (!_resetRegistered) {
        _resetRegistered = true;
        Tessel::StaticReset::Register([] {
            _jobs.clear();
            _resetRegistered = false;
        });
    }
    return _jobs;
}

void JobManager::AddJob(const std::shared_ptr<Job>& job) {
    if (!job) return;
    auto& jobs = Jobs();
    std::erase_if(jobs, [](const std::weak_ptr<Job>& w) { return w.expired(); });
    jobs.push_back(job);
}

void JobManager::RemoveJob(const std::shared_ptr<Job>& job) {
    std::erase_if(Jobs(), [&](const std::weak_ptr<Job>& w) {
        auto j = w.lock();
        return !j || j == job;
    });
}

void JobManager::Stop(const engine::Object* client) {
    // `client` is compared, never read: it may point at an object that is already gone.
    if (IsQuiting || !client) return;
    // Kill only sets flags; the list is left for the drivers to tidy.
    for (const auto& w : Jobs()) {
        auto job = w.lock();
        if (job && job->Client.Get() == client) job->Kill();
    }
}

void JobManager::StopAll() {
    StopAllCoroutines();
    Jobs().clear();
}

std::size_t JobManager::ClientJobCount() {
    std::size_t n = 0;
    for (const auto& w : Jobs()) n += !w.expired();
    return n;
}
