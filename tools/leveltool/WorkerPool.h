#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs `count` independent tasks on `jobs` forked worker processes and gathers what each
// task returned, in task order. Processes rather than threads because the engine keeps
// singletons: every worker has its own. Worker k takes tasks k, k + jobs, k + 2 jobs, ...,
// so neighbouring tasks (games of one level) land on different workers. With one job
// (or one task) everything runs in this process. Nothing, with `error` set, when a worker
// could not be started or stopped before handing back all of its tasks.
std::optional<std::vector<std::string>> RunInWorkers(
    std::size_t count, int jobs, const std::function<std::string(std::size_t)>& task,
    std::string& error);
