/*
 * Spreads tasks over forked processes and collects their results through one pipe per worker. The
 * parent forks all workers, reads all pipes together until each reports its end, then reaps each
 * process and sorts the results by task index. A result travels as a short text header followed by
 * its raw bytes, so it may hold newlines or nothing at all. `error` doubles as the failure flag,
 * so it must be empty on entry.
 */
#include "tools/leveltool/WorkerPool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

struct Worker {
    pid_t pid = -1;
    // The parent's read end of the pipe, or -1 once it has been closed.
    int fd = -1;
    std::string received;
};

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data on a pipe, or be interrupted by a signal, so the
        // loop goes on from `done`.
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A worker's side: every result goes back as "index length\n" and the bytes.
[[noreturn]] void WorkerMain(int fd, std::size_t first, std::size_t count, std::size_t stride,
                             const std::function<std::string(std::size_t)>& task) {
    // The exit code is 0 when all tasks were handed back, 3 when the pipe failed and 4 when a task
    // threw. A task has to return its output: text left in a stdio buffer is lost, as _exit does
    // not flush.
    int code = 0;
    try {
        for (std::size_t i = first; i < count && code == 0; i += stride) {
            const std::string result = task(i);
            const std::string head = std::to_string(i) + " " + std::to_string(result.size()) + "\n";
            if (!WriteAll(fd, head) || !WriteAll(fd, result)) code = 3;
        }
    } catch (...) {
        code = 4;
    }
    close(fd);
    // Skips the parent's exit handlers and static destructors, which are not ours to run.
    _exit(code);
}

// Splits a worker's stream into its results; false when the stream is cut or malformed.
bool TakeResults(const std::string& stream, std::size_t count,
                 std::vector<std::optional<std::string>>& out) {
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t eol = stream.find('\n', at);
        if (eol == std::string::npos) return false;
        unsigned long long index = 0, length = 0;
        if (std::sscanf(stream.c_str() + at, "%llu %llu", &index, &length) != 2) return false;
        at = eol + 1;
        // Comparing with the bytes that are left, rather than adding to `at`, cannot overflow on a
        // huge length. The stream "3 3\nabc5 0\n" gives "abc" for task 3 and an empty text for
        // task 5.
        if (index >= count || length > stream.size() - at) return false;
        out[index] = stream.substr(at, length);
        at += length;
    }
    return true;
}

std::string Describe(int status) {
    if (WIFSIGNALED(status))
        return std::string("was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

}  // namespace

std::optional<std::vector<std::string>> RunInWorkers(
    std::size_t count, int jobs, const std::function<std::string(std::size_t)>& task,
    std::string& error) {
    std::vector<std::string> results;
    // Here an exception from a task reaches the caller, while in a worker it becomes exit code 4.
    if (jobs <= 1 || count <= 1) {
        results.reserve(count);
        for (std::size_t i = 0; i < count; ++i) results.push_back(task(i));
        return results;
    }
    // This is also the stride: 5 tasks on 2 workers split into 0, 2, 4 and 1, 3.
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(jobs), count);
    // Whatever sits in a stdio buffer now would be written once more by every worker.
    std::fflush(nullptr);
    std::vector<Worker> pool;
    for (std::size_t k = 0; k < workers; ++k) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = std::string("cannot make a pipe for worker ") + std::to_string(k + 1) + ": " +
                    std::strerror(errno);
            break;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            error = std::string("cannot start worker ") + std::to_string(k + 1) + ": " +
                    std::strerror(errno);
            close(fds[0]);
            close(fds[1]);
            break;
        }
        if (pid == 0) {
            close(fds[0]);
            // The child inherits the read ends of the earlier workers. Left open, they would keep
            // those pipes alive after the parent has closed its own ends.
            for (const Worker& w : pool) close(w.fd);
            WorkerMain(fds[1], k, count, workers, task);
        }
        // This must happen before the next fork. A write end left open here or inherited by a
        // later worker would hold back the end of the stream.
        close(fds[1]);
        pool.push_back({pid, fds[0], {}});
    }
    if (!error.empty()) {
        for (Worker& w : pool) {
            kill(w.pid, SIGTERM);
            // Closing the pipe before waiting means no worker can stay blocked on a full one while
            // the parent waits for it.
            close(w.fd);
            waitpid(w.pid, nullptr, 0);
        }
        return std::nullopt;
    }

    // Read every pipe as it fills, so no worker waits on a full one.
    std::size_t open = pool.size();
    std::vector<pollfd> fds(pool.size());
    char buf[1 << 14];
    while (open > 0) {
        // poll skips negative descriptors, so finished workers keep their slots and index k means
        // the same worker in both arrays.
        for (std::size_t k = 0; k < pool.size(); ++k) fds[k] = {pool[k].fd, POLLIN, 0};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            break;
        }
        for (std::size_t k = 0; k < pool.size(); ++k) {
            if (pool[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(pool[k].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                pool[k].received.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // Zero is the end of the stream. A read error ends it too, and TakeResults then finds
            // out whether a result was cut.
            close(pool[k].fd);
            pool[k].fd = -1;
            --open;
        }
    }

    std::vector<std::optional<std::string>> got(count);
    for (std::size_t k = 0; k < pool.size(); ++k) {
        Worker& w = pool[k];
        // Still open only when the poll loop was broken off; closing it first stops a worker that
        // is still writing from blocking the wait below.
        if (w.fd >= 0) close(w.fd);
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Each worker is reaped even after a failure, and the first message is the one that is
        // kept.
        if (!TakeResults(w.received, count, got) || !exitedWell) {
            if (error.empty())
                error = "worker " + std::to_string(k + 1) + " " + Describe(status) +
                        " before it handed back all of its tasks";
        }
    }
    if (!error.empty()) return std::nullopt;
    results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Catches a task that is missing although its worker exited with 0 and its stream was well
        // formed.
        if (!got[i]) {
            error = "no worker handed back task " + std::to_string(i + 1);
            return std::nullopt;
        }
        results.push_back(std::move(*got[i]));
    }
    return results;
}
