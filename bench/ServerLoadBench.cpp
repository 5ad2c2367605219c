// Load on the account server: many concurrent clients doing guest logins, configuration
// fetches and profile updates against a server started here on a free loopback port.
// Prints requests per second and latency percentiles per kind of request. Every loop
// is bounded in count and in time, and the server is stopped at the end.
//
//   bench_server_load [--clients N] [--seconds S] [--server-threads T] [--db URL]
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "services/AES.h"

// Spawns the server binary as a child process, learns its port from the first line it prints and
// its key from the file named on its command line. Three phases then run one after another, with
// the same client threads' loop around a different request lambda. The login phase must come
// first, because it fills the tokens that the other two send in their authorization header.
// Threads write to slots indexed by client, and the results are merged after the join, so the
// atomic device counter is the one value they modify together.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Caps one client's loop within one phase, so that the latency vectors stay bounded even when
// requests return very quickly.
constexpr long MaxRequestsPerClient = 200000;

// Totals of one phase over all clients, filled by runPhase once its threads have ended.
struct Phase {
    const char* name;
    // One entry per request in milliseconds, failed requests included; Percentile reorders it.
    std::vector<double> latenciesMs;
    long failures = 0;
    // Measured wall time up to the last join, which can exceed --seconds because requests in
    // flight at the deadline are allowed to finish.
    double seconds = 0;
    std::string firstFailure;
};

// Why a request failed, for the report: the status and body, or the transport's error.
std::string Why(const httplib::Result& r) {
    if (!r) return "no answer: " + httplib::to_string(r.error());
    return "status " + std::to_string(r->status) + ": " + r->body.substr(0, 80);
}

// Sorts the caller's vector in place and takes the element at p times the size, without
// interpolation. With 200 values, p = 0.50 gives index 100 and p = 0.99 gives index 198. The min
// keeps the index inside the vector when p is 1.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// The payload is itself JSON text: it is encrypted as a whole and carried as the string in "data".
// If encoding fails, "data" is empty.
std::string Envelope(const std::string& payload, const std::string& key) {
    return json{{"success", false}, {"data", AES::Encode(payload, key).value_or("")}}.dump();
}

// The first occurrence of the name wins. A name that is the last argument has no value after it
// and is ignored, giving the fallback. Text that is not a number becomes 0 through atoi, which the
// callers' lower bound of 1 rejects with exit code 2.
int ArgInt(int argc, char** argv, const char* name, int fallback, int lo, int hi) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            const int v = std::atoi(argv[i + 1]);
            if (v < lo || v > hi) {
                std::fprintf(stderr, "bench_server_load: %s must be from %d to %d\n", name, lo, hi);
                std::exit(2);
            }
            return v;
        }
    }
    return fallback;
}
}  // namespace

int main(int argc, char** argv) {
    const int clients = ArgInt(argc, argv, "--clients", 16, 1, 1024);
    const int seconds = ArgInt(argc, argv, "--seconds", 5, 1, 120);
    const int serverThreads = ArgInt(argc, argv, "--server-threads", 32, 1, 256);
    std::string db;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--db") db = argv[i + 1];

    // The process id in the name keeps benches running at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("lineholds-server-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (db.empty()) db = (dir / "accounts.db").string();
    // Every client comes from loopback: the per-address limits would measure themselves.
    std::ofstream(dir / "config.json")
        << R"({"requestsPerMinute": 60000000, "requestBurst": 1000000})";
    std::vector<std::string> args = {LINEHOLDS_SERVER_BINARY,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--db",
                                     db,
                                     "--key-file",
                                     (dir / "aes.key").string(),
                                     "--config",
                                     (dir / "config.json").string(),
                                     "--threads",
                                     std::to_string(serverThreads)};
    // These pointers refer to the strings inside args, so args must stay alive and unchanged until
    // the spawn. The closing null ends the argument list.
    std::vector<char*> av;
    for (auto& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    if (posix_spawn(&pid, av[0], &actions, nullptr, av.data(), environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading: otherwise a server that exits
    // without printing would never produce end of file, and the read below would block forever.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const auto colon = line.rfind(':');
    const int port = colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
    if (port <= 0) {
        std::fprintf(stderr, "bench_server_load: the server did not start: %s\n", line.c_str());
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    // Nothing here writes the key file, so it is read after the server has announced its port.
    std::ifstream keyIn(dir / "aes.key");
    std::string key;
    std::getline(keyIn, key);

    // Each client first logs in once, for the token the other phases need.
    std::vector<std::string> tokens(static_cast<std::size_t>(clients));
    std::atomic<long> sequence{0};
    // The request callable gets the client's connection and index, and returns an empty string for
    // success or the reason for a failure.
    auto runPhase = [&](Phase& phase, auto request) {
        std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clients));
        std::vector<long> failures(static_cast<std::size_t>(clients), 0);
        std::vector<std::string> why(static_cast<std::size_t>(clients));
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                httplib::Client http("127.0.0.1", port);
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true);
                // The deadline is checked between requests, not during one.
                for (long n = 0; n < MaxRequestsPerClient && Clock::now() < end; ++n) {
                    const auto t0 = Clock::now();
                    const std::string failed = request(http, i);
                    const auto t1 = Clock::now();
                    // Recorded before the outcome is looked at, so failures count as requests too.
                    perClient[static_cast<std::size_t>(i)].push_back(
                        std::chrono::duration<double, std::milli>(t1 - t0).count());
                    if (!failed.empty()) {
                        if (failures[static_cast<std::size_t>(i)]++ == 0)
                            why[static_cast<std::size_t>(i)] = failed;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (int i = 0; i < clients; ++i) {
            auto& l = perClient[static_cast<std::size_t>(i)];
            phase.latenciesMs.insert(phase.latenciesMs.end(), l.begin(), l.end());
            phase.failures += failures[static_cast<std::size_t>(i)];
            // Keeps the first failure of the lowest-numbered client that had one, which need not
            // be the earliest in time.
            if (phase.firstFailure.empty()) phase.firstFailure = why[static_cast<std::size_t>(i)];
        }
    };

    Phase logins{"guest login (auth/signinD), new devices", {}, 0, 0};
    runPhase(logins, [&](httplib::Client& http, int i) {
        // The counter is shared by all clients, so no two logins of this run use the same device
        // id.
        const long n = sequence++;
        const std::string body =
            Envelope(json{{"device_id", "bench-" + std::to_string(n)}}.dump(), key);
        auto r = http.Post("/auth/signinD?gameId=125", body, "application/json");
        if (!r || r->status != 200) return Why(r);
        // Keeps the token of the client's first successful login; later logins skip the
        // decryption.
        if (tokens[static_cast<std::size_t>(i)].empty()) {
            const auto envelope = json::parse(r->body, nullptr, false);
            const auto plain = AES::Decode(envelope.value("data", ""), key);
            if (plain) tokens[static_cast<std::size_t>(i)] = json::parse(*plain).value("token", "");
        }
        return std::string();
    });
    Phase configs{"configuration fetch (game/config2)", {}, 0, 0};
    runPhase(configs, [&](httplib::Client& http, int i) {
        auto r = http.Get("/game/config2?gameId=125",
                          {{"authorization", tokens[static_cast<std::size_t>(i)]}});
        return r && r->status == 200 ? std::string() : Why(r);
    });
    Phase profiles{"profile update (/user/updateUserProfile)", {}, 0, 0};
    runPhase(profiles, [&](httplib::Client& http, int i) {
        // The profile is dumped to text here and then nested as a string in another JSON object,
        // which Envelope encrypts.
        const std::string profile = json{{"init", true}, {"coins", i}, {"level", 12}}.dump();
        auto r = http.Post("//user/updateUserProfile?gameId=125",
                           {{"authorization", tokens[static_cast<std::size_t>(i)]}},
                           Envelope(json{{"profile", profile}}.dump(), key), "application/json");
        return r && r->status == 200 ? std::string() : Why(r);
    });

    kill(pid, SIGTERM);
    // Waiting for the exit before deleting the folder means the server no longer uses the files in
    // it. A database given with --db is not in that folder and stays.
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);

    // Counts the cores this process may run on, which can be fewer than the machine has.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    std::printf("account server on %d cores, %d clients, %d server threads, %d s per phase, %s\n",
                CPU_COUNT(&cpus), clients, serverThreads, seconds,
                db.find("://") == std::string::npos ? "SQLite" : "PostgreSQL");
    std::printf("%-44s %10s %10s %8s %8s %8s %8s\n", "phase", "requests", "req/s", "p50 ms",
                "p90 ms", "p99 ms", "failed");
    for (Phase* p : {&logins, &configs, &profiles}) {
        const double count = static_cast<double>(p->latenciesMs.size());
        std::printf("%-44s %10.0f %10.0f %8.2f %8.2f %8.2f %8ld\n", p->name, count,
                    count / p->seconds, Percentile(p->latenciesMs, 0.50),
                    Percentile(p->latenciesMs, 0.90), Percentile(p->latenciesMs, 0.99),
                    p->failures);
        if (p->failures > 0) std::printf("  first failure: %s\n", p->firstFailure.c_str());
    }
    return 0;
}
