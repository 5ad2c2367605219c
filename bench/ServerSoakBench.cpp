// The account server killed under load: many concurrent clients log in, save their
// profiles and fetch the configuration while the server is killed (SIGKILL) and started
// again on the same port, over and over. A client whose request finds no server falls
// back offline, as the game does, and logs in again when the server is back. At the end
// every client logs in once more and the database is counted:
//   - no account lost: each device keeps the one account it first got;
//   - no duplicate account for a device;
//   - no acknowledged write lost: each profile holds at least the last value the server
//     acknowledged (and at most the last one sent);
//   - no token in the server's log.
// It prints the figures and exits 1 when any of these fails.
//
//   bench_server_soak [--minutes M | --seconds S] [--clients N] [--restarts R]
//                     [--server-threads T] [--seed N] [--db URL]
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/AES.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

int ArgInt(int argc, char** argv, const char* name, int fallback, int lo, int hi) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            const std::string text = argv[i + 1];
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            const long v = digits && text.size() < 10 ? std::atol(text.c_str()) : -1;
            if (v < lo || v > hi) {
                std::fprintf(stderr, "bench_server_soak: %s must be from %d to %d\n", name, lo, hi);
                std::exit(2);
            }
            return static_cast<int>(v);
        }
    }
    return fallback;
}

// The server process, started on `port` (0: any free one) and read until it listens.
class ServerProcess {
public:
    ServerProcess(const fs::path& folder, std::string database, int serverThreads)
        : dir(folder), db(std::move(database)), threads(serverThreads) {}

    bool Start(int wantedPort) {
        std::vector<std::string> args = {LINEHOLDS_SERVER_BINARY,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(wantedPort),
                                         "--db",
                                         db,
                                         "--key-file",
                                         (dir / "aes.key").string(),
                                         "--config",
                                         (dir / "config.json").string(),
                                         "--threads",
                                         std::to_string(threads)};
        std::vector<char*> av;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string log = (dir / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        const bool spawned = posix_spawn(&pid, av[0], &actions, nullptr, av.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c = 0;
        while (spawned && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        port = colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
        if (!spawned || port <= 0) {
            // Its own words, from the end of its log, say why.
            std::ifstream in(dir / "server.log");
            const std::string said((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            std::fprintf(stderr, "bench_server_soak: the server did not start: %s%s\n",
                         line.c_str(),
                         said.substr(said.size() > 400 ? said.size() - 400 : 0).c_str());
            Kill();
            return false;
        }
        return true;
    }
    void Kill(int signal = SIGKILL) {
        if (pid <= 0) return;
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    fs::path dir;
    std::string db;
    int threads;
    pid_t pid = -1;
    int port = -1;
};

// What one client saw. Written by its own thread only; read after the threads end.
struct ClientRecord {
    std::string device;
    int userId = 0;
    long acked = 0;  // the last profile value the server acknowledged (values start at 1)
    long sent = 0;   // the last one sent, acknowledged or not
    long requests = 0;
    long acknowledged = 0;
    long unanswered = 0;
    long refused = 0;  // answered, but not with 200
    long logins = 0;
    long offline = 0;  // times it fell back offline
    long accountChanged = 0;
    long wentBack = 0;     // logins whose profile was older than what had been acknowledged
    long lastStored = -1;  // the profile value the latest login returned
    std::vector<std::string> tokens;
};

std::string Envelope(const std::string& payload, const std::string& key) {
    return json{{"success", false}, {"data", AES::Encode(payload, key).value_or("")}}.dump();
}

// The value saved in a profile document, or -1 when there is none.
long ProfileValue(const std::string& profile) {
    const json doc = json::parse(profile, nullptr, false);
    return doc.is_object() ? doc.value("saved", -1L) : -1L;
}

// Logs in; false when no server answered as it should.
bool Login(httplib::Client& http, ClientRecord& r, const std::string& key, std::string& token) {
    ++r.requests;
    auto answer =
        http.Post("/auth/signinD?gameId=125", Envelope(json{{"device_id", r.device}}.dump(), key),
                  "application/json");
    if (!answer) {
        ++r.unanswered;
        return false;
    }
    if (answer->status != 200) {
        ++r.refused;
        return false;
    }
    const json envelope = json::parse(answer->body, nullptr, false);
    const auto plain = AES::Decode(envelope.is_object() ? envelope.value("data", "") : "", key);
    const json user = plain ? json::parse(*plain, nullptr, false) : json();
    if (!user.is_object()) {
        ++r.refused;
        return false;
    }
    ++r.acknowledged;
    ++r.logins;
    const int id = user.value("user_id", 0);
    if (r.userId == 0) r.userId = id;
    if (id != r.userId) ++r.accountChanged;
    const long stored = ProfileValue(user.value("profile", ""));
    r.lastStored = stored;
    if (r.acked > 0 && stored < r.acked) ++r.wentBack;
    // What the server holds is where the client goes on from.
    r.acked = std::max(r.acked, stored);
    r.sent = std::max(r.sent, r.acked);
    token = user.value("token", "");
    r.tokens.push_back(token);
    return !token.empty();
}

long CountAccounts(const std::string& db, const std::string& prefix, bool distinct) {
    const std::string sql = std::string("SELECT ") +
                            (distinct ? "count(DISTINCT device_id)" : "count(*)") +
                            " FROM accounts WHERE device_id LIKE '" + prefix + "%'";
    long n = -1;
    if (db.find("://") != std::string::npos) {
        PGconn* c = PQconnectdb(db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            n = std::atol(PQgetvalue(r, 0, 0));
        PQclear(r);
        PQfinish(c);
        return n;
    }
    sqlite3* s = nullptr;
    if (sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(s, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(s);
    return n;
}
}  // namespace

int main(int argc, char** argv) {
    const int minutes = ArgInt(argc, argv, "--minutes", 0, 0, 600);
    const int seconds = minutes > 0 ? minutes * 60 : ArgInt(argc, argv, "--seconds", 180, 2, 36000);
    const int clients = ArgInt(argc, argv, "--clients", 64, 1, 1000);
    const int restarts = ArgInt(argc, argv, "--restarts", std::max(1, seconds / 20), 0, 10000);
    const int seed = ArgInt(argc, argv, "--seed", 1, 0, 1000000000);
    const int serverThreads = ArgInt(argc, argv, "--server-threads", 32, 1, 256);
    std::string db;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--db") db = argv[i + 1];

    const fs::path dir =
        fs::temp_directory_path() / ("lineholds-server-soak-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (db.empty()) db = (dir / "accounts.db").string();
    // Every client comes from loopback: the per-address limits are set out of the way.
    std::ofstream(dir / "config.json")
        << R"({"requestsPerMinute": 60000000, "requestBurst": 1000000})";
    ServerProcess server(dir, db, serverThreads);
    // A port below the ephemeral range: while the server is down, the clients' own
    // connection attempts take ephemeral ports, and one that drew the server's port
    // would connect to itself and hold it, so that the server could not bind again.
    int lowestEphemeral = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lowestEphemeral;
    std::mt19937 pick(static_cast<std::uint32_t>(getpid()));
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        const int below = std::max(lowestEphemeral, 12000);
        started = server.Start(std::uniform_int_distribution<int>(10000, below - 1)(pick));
    }
    if (!started) return 1;
    const int port = server.port;
    std::string key;
    std::getline(std::ifstream(dir / "aes.key"), key);

    // Devices of this run only, so that a shared database's other accounts do not count.
    const std::string prefix = "soak-" + std::to_string(getpid()) + "-";
    std::vector<ClientRecord> records(static_cast<std::size_t>(clients));
    std::atomic<bool> running{true};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            ClientRecord& r = records[static_cast<std::size_t>(i)];
            r.device = prefix + std::to_string(i);
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);
            http.set_connection_timeout(1);
            http.set_read_timeout(5);
            std::string token;
            for (long n = 0; running; ++n) {
                if (token.empty()) {
                    if (!Login(http, r, key, token)) {
                        // Offline: the game plays on and tries again a little later.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    continue;
                }
                const bool save = n % 3 != 0;
                const long value = r.sent + 1;
                ++r.requests;
                if (save) r.sent = value;
                const httplib::Result answer =
                    save ? http.Post(
                               "//user/updateUserProfile?gameId=125", {{"authorization", token}},
                               Envelope(
                                   json{{"profile", json{{"init", true}, {"saved", value}}.dump()}}
                                       .dump(),
                                   key),
                               "application/json")
                         : http.Get("/game/config2?gameId=125", {{"authorization", token}});
                if (answer && answer->status == 200) {
                    ++r.acknowledged;
                    if (save) r.acked = value;
                    continue;
                }
                if (answer) {
                    ++r.refused;
                    if (answer->status != 401) continue;
                } else {
                    ++r.unanswered;
                    ++r.offline;
                }
                token.clear();
            }
        });
    }

    // The kills, spread evenly over the run with a seeded jitter; each leaves the port
    // dark for a moment so that the clients notice.
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    int killed = 0;
    bool restartFailed = false;
    const double slot = static_cast<double>(seconds) / (restarts + 1);
    for (int k = 1; k <= restarts && !restartFailed; ++k) {
        const double at =
            slot * k + std::uniform_real_distribution<double>(-0.25, 0.25)(random) * slot;
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
        server.Kill(SIGKILL);
        ++killed;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 700)(random)));
        restartFailed = !server.Start(port);
        for (int again = 0; again < 5 && restartFailed; ++again) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            restartFailed = !server.Start(port);
        }
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    running = false;
    for (auto& t : threads) t.join();
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();

    // Every client once more: the same account, and at least what it was acknowledged.
    long accountsLost = 0, writesLost = 0, wentBack = 0, neverBack = 0;
    std::set<std::string> tokens;
    httplib::Client check("127.0.0.1", port);
    check.set_connection_timeout(5);
    for (ClientRecord& r : records) {
        const long acked = r.acked;
        const long sent = r.sent;
        const long loginsBefore = r.logins;
        std::string token;
        if (restartFailed || !Login(check, r, key, token)) {
            ++neverBack;
            continue;
        }
        if (r.accountChanged > 0) ++accountsLost;
        // Below the acknowledged value: a lost write; above the last sent: not ours.
        if (r.wentBack > 0 || (acked > 0 && r.lastStored < acked) || r.lastStored > sent)
            ++writesLost;
        wentBack += r.wentBack;
        if (r.logins <= loginsBefore) ++neverBack;
        tokens.insert(r.tokens.begin(), r.tokens.end());
    }
    const long accounts = CountAccounts(db, prefix, false);
    const long devices = CountAccounts(db, prefix, true);
    server.Kill(SIGTERM);
    std::ifstream logIn(dir / "server.log");
    const std::string log((std::istreambuf_iterator<char>(logIn)),
                          std::istreambuf_iterator<char>());
    long tokensLogged = 0;
    for (const std::string& t : tokens)
        if (!t.empty() && log.find(t) != std::string::npos) ++tokensLogged;

    long requests = 0, acknowledged = 0, unanswered = 0, refused = 0, logins = 0, offline = 0;
    long fewestOffline = records.empty() ? 0 : records.front().offline;
    for (const ClientRecord& r : records) {
        requests += r.requests;
        acknowledged += r.acknowledged;
        unanswered += r.unanswered;
        refused += r.refused;
        logins += r.logins;
        offline += r.offline;
        fewestOffline = std::min(fewestOffline, r.offline);
    }
    std::printf("account server soak: %d clients, %.0f s, %d restarts (SIGKILL), %s\n", clients,
                ran, killed, db.find("://") == std::string::npos ? "SQLite" : "PostgreSQL");
    std::printf("requests %ld, acknowledged %ld, unanswered %ld, refused %ld\n", requests,
                acknowledged, unanswered, refused);
    std::printf("logins %ld, offline fallbacks %ld (fewest for one client %ld)\n", logins, offline,
                fewestOffline);
    std::printf(
        "accounts %ld for %ld devices of %d clients; accounts lost %ld; clients that did not "
        "log in again %ld\n",
        accounts, devices, clients, accountsLost, neverBack);
    std::printf(
        "acknowledged writes lost: %ld clients (%ld logins saw an older profile); tokens "
        "in the log %ld\n",
        writesLost, wentBack, tokensLogged);
    fs::remove_all(dir);
    const bool ok = !restartFailed && killed == restarts && accounts == clients &&
                    devices == clients && accountsLost == 0 && neverBack == 0 && writesLost == 0 &&
                    tokensLogged == 0 && (restarts == 0 || fewestOffline >= 1);
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
