// A player process killed with SIGKILL at random moments, many times over, while it
// wins levels and buys props. With --log-saves the game acknowledges each value on
// standard error once its transaction is committed ("save: saved KEY VALUE"), after
// announcing it ("save: saving KEY VALUE"). After every kill the save must open as a
// healthy file, and each value it holds must be the last one acknowledged, or one the
// process announced after that (committed, but killed before it could say so): what
// was acknowledged never goes back.
//
// LINEHOLDS_SOAK_ROUNDS sets the number of runs (default 40, 16 under the sanitizers);
// see the README for the long soak.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SaveKeys.h"
#include "TestWorld.h"
#include "engine/LogSink.h"
#include "engine/Random.h"
#include "engine/SettingsStore.h"
#include "framework/StringFormat.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string StockPrefix = "PersistenceData_System.Int32_PropSystem_10";
constexpr const char* Absent = "deleted";

// What the game prints for a stored value, so a value read back compares as text.
std::string Shown(const engine::SqliteSettingsStore& s, const std::string& key) {
    if (auto i = s.GetInt(key)) return std::to_string(*i);
    if (auto f = s.GetFloat(key)) return NumberToString(*f, true);
    if (auto t = s.GetString(key))
        return nlohmann::json(*t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Absent;
}

// One run's acknowledgements, key by key, in order.
struct Acks {
    std::map<std::string, std::string> saved;                 // the last acknowledged value
    std::map<std::string, std::vector<std::string>> pending;  // announced after it
    std::vector<std::pair<std::string, std::string>> savedInOrder;
};

Acks ParseAcks(const std::string& out) {
    Acks acks;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // A line cut by the kill has no newline; it is still a whole announcement once
        // the value is complete, and the check allows it either way.
        const bool saving = line.rfind("save: saving ", 0) == 0;
        const bool saved = line.rfind("save: saved ", 0) == 0;
        if (!saving && !saved) continue;
        const std::string rest = line.substr(saving ? 13 : 12);
        const auto space = rest.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = rest.substr(0, space), value = rest.substr(space + 1);
        if (saving) {
            acks.pending[key].push_back(value);
        } else {
            acks.saved[key] = value;
            acks.pending[key].clear();
            acks.savedInOrder.emplace_back(key, value);
        }
    }
    return acks;
}

// The game on the save, its standard error read until `killAfter` bytes (then SIGKILL)
// or its end; returns all it wrote and whether the kill ended it.
struct PlayerRun {
    std::string err;
    bool killed = false;
    bool exitedCleanly = false;
};

PlayerRun PlayAndKill(const std::string& saveDir, const std::string& script, std::uint32_t seed,
                      std::size_t killAfter) {
    // Every log line goes to standard error too: its bytes are the run's timeline, over
    // which the kills are spread.
    std::vector<std::string> args = {
        LINEHOLDS_GAME_BINARY, "--headless", "--autoplay", "--save", saveDir,
        "--log-saves",         "--script",   script,       "--seed", std::to_string(seed),
        "--max-seconds",       "90",         "--report",   "-",      "--log-file",
        "/dev/stderr"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int err[2];
    PlayerRun run;
    if (pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    if (spawned != 0) {
        close(err[0]);
        return run;
    }
    bool sent = killAfter == 0;
    if (sent) kill(pid, SIGKILL);
    char buffer[4096];
    ssize_t n = 0;
    // Everything written before the process died is still read: those lines count.
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) {
        run.err.append(buffer, static_cast<std::size_t>(n));
        if (!sent && run.err.size() >= killAfter) {
            kill(pid, SIGKILL);
            sent = true;
        }
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Under the sanitizers each run is many times slower: fewer rounds keep the test short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultRounds = 16;
#else
constexpr int DefaultRounds = 40;
#endif

int SoakRounds() {
    const char* env = std::getenv("LINEHOLDS_SOAK_ROUNDS");
    const int rounds = env ? std::atoi(env) : DefaultRounds;
    return rounds >= 2 && rounds <= 100000 ? rounds : DefaultRounds;
}

TEST(SaveSoakTest, KilledPlayerNeverLosesAcknowledgedProgress) {
    TempDir save, scripts;
    // From level 7 every prop is unlocked; the coins pay for props bought without stock.
    {
        engine::LogSink log;
        log.SetEcho(false);
        auto s = engine::SqliteSettingsStore::Open(fs::path(save.Path()) / "settings.db", log, "t");
        ASSERT_NE(s, nullptr);
        s->SetInt(LevelKey, 7);
        s->SetInt(CoinKey, 5000);
    }
    // Each prop twice: once from the stock, once bought with coins.
    const std::string script = scripts.Path() + "/buy.json";
    std::ofstream(script) << R"({"steps": [{"at": 0.5, "prop": 102}, {"at": 1.0, "prop": 103},
        {"at": 1.5, "prop": 101}, {"at": 12, "prop": 102}, {"at": 13, "prop": 103},
        {"at": 14, "prop": 101}, {"at": 24, "prop": 102}, {"at": 25, "prop": 103}]})";

    std::map<std::string, std::string> file = {{LevelKey, "7"}, {CoinKey, "5000"}};
    engine::Random random(20261225);
    const int rounds = SoakRounds();
    std::size_t fullRun = 0;
    int kills = 0, completed = 0, wins = 0, buys = 0, checkedValues = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The first run is left to finish: how much it writes sets the range of the kills,
        // a quarter beyond it so that some runs live to win their level.
        const std::size_t killAfter = round == 0
                                          ? static_cast<std::size_t>(-1)
                                          : static_cast<std::size_t>(random.Range(
                                                0, static_cast<int>(fullRun + fullRun / 4) + 1));
        const PlayerRun run =
            PlayAndKill(save.Path(), script, static_cast<std::uint32_t>(round + 1), killAfter);
        if (round == 0) {
            ASSERT_TRUE(run.exitedCleanly) << run.err;
            fullRun = run.err.size();
        }
        ASSERT_TRUE(run.killed || run.exitedCleanly) << run.err;
        kills += run.killed ? 1 : 0;
        completed += run.killed ? 0 : 1;
        const Acks acks = ParseAcks(run.err);

        engine::LogSink log;
        log.SetEcho(false);
        auto s = engine::SqliteSettingsStore::Open(fs::path(save.Path()) / "settings.db", log, "t");
        ASSERT_NE(s, nullptr) << "the save opens after the kill";
        ASSERT_EQ(s->Health(), engine::SettingsHealth::Saving) << s->Problem();
        ASSERT_EQ(log.Count(engine::LogType::Error), 0u) << s->Problem();

        // What the run achieved, from its acknowledgements against the file before it.
        std::map<std::string, int> seen;
        for (const auto& [key, value] : file) seen[key] = std::atoi(value.c_str());
        for (const auto& [key, value] : acks.savedInOrder) {
            const int v = std::atoi(value.c_str());
            if (auto it = seen.find(key); it != seen.end()) {
                if (key == LevelKey && v > it->second) ++wins;
                if ((key == CoinKey || key.rfind(StockPrefix, 0) == 0) && v < it->second) ++buys;
            }
            seen[key] = v;
        }

        const int levelBefore = std::atoi(file[LevelKey].c_str());
        std::set<std::string> keys;
        for (const auto& [key, value] : file) keys.insert(key);
        for (const auto& [key, values] : acks.pending) keys.insert(key);
        for (const std::string& key : keys) {
            const auto last = acks.saved.find(key);
            const auto before = file.find(key);
            std::set<std::string> allowed = {
                last != acks.saved.end() ? last->second
                                         : (before != file.end() ? before->second : Absent)};
            if (auto p = acks.pending.find(key); p != acks.pending.end())
                allowed.insert(p->second.begin(), p->second.end());
            const std::string stored = Shown(*s, key);
            ++checkedValues;
            std::string expected;
            for (const std::string& a : allowed) expected += (expected.empty() ? "" : " or ") + a;
            EXPECT_TRUE(allowed.count(stored))
                << key << " holds " << stored << ", not the value acknowledged last or announced "
                << "after it (" << expected << ")";
            file[key] = stored;
        }
        EXPECT_GE(std::atoi(file[LevelKey].c_str()), levelBefore) << "the reached level went back";
    }
    std::printf(
        "soak: %d runs, %d killed at random moments, %d finished; %d wins and %d props "
        "paid for acknowledged; %d stored values checked\n",
        rounds, kills, completed, wins, buys, checkedValues);
    EXPECT_GE(kills, rounds / 2) << "most runs are cut short";
    EXPECT_GE(wins, 1) << "the runs win levels";
    EXPECT_GE(buys, 1) << "the runs spend coins or stock on props";
}

}  // namespace
