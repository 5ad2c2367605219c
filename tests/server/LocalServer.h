/*
 * Starts the server binary as a child process for the length of a test and finds out which port it
 * took. The constructor builds the command line, spawns the process with its standard output on a
 * pipe and blocks until the first line arrives; the destructor ends the process and waits for it.
 * Key and Log read the files the server leaves in its folder. A failed start shows as a port of
 * -1, so a test checks the port first.
 */
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A real server process on a free loopback port, with its files in a folder of its own.
// It is started by reading its one "listening" line, so no test waits on a clock.
class LocalServer {
public:
    explicit LocalServer(const fs::path& folder, const std::vector<std::string>& extra = {})
        : dir(folder) {
        fs::create_directories(dir);
        std::vector<std::string> args = {LINEHOLDS_SERVER_BINARY,
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--key-file",
                                         (dir / "aes.key").string(),
                                         "--threads",
                                         "4"};
        // The files in the folder unless the test names its own.
        auto given = [&](const char* flag) {
            // Flags are compared whole, so a test passes "--db" and its path as two elements.
            for (const auto& e : extra)
                if (e == flag) return true;
            return false;
        };
        if (!given("--db")) args.insert(args.end(), {"--db", (dir / "accounts.db").string()});
        if (!given("--config"))
            args.insert(args.end(), {"--config", (dir / "config.json").string()});
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not change from here until the
        // spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string log = (dir / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        // The pid is unspecified after a failed spawn; -1 keeps the destructor from signalling
        // some other process.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While this process held the write end, a server that died before printing would leave
        // the read below waiting forever.
        close(out[1]);
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') firstLine += c;
        close(out[0]);
        const auto at = firstLine.rfind(':');
        if (firstLine.find("listening on") != std::string::npos && at != std::string::npos)
            port = std::atoi(firstLine.c_str() + at + 1);
    }
    ~LocalServer() {
        if (pid > 0) {
            // Waiting after the signal leaves no zombie, and the server has let go of its files
            // before the fixture deletes the folder.
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    // A copy would signal and wait for the same process twice.
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    std::string Key() const {
        // The key file may end in a newline that is not part of the key.
        std::string k = ReadFile(dir / "aes.key");
        while (!k.empty() && k.back() == '\n') k.pop_back();
        return k;
    }
    std::string Log() const { return ReadFile(dir / "server.log"); }

    fs::path dir;
    pid_t pid = -1;
    int port = -1;
    std::string firstLine;
};
