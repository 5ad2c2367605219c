#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "BuildInfo.h"
#include "engine/Clock.h"
#include "server/AccountServer.h"
#include "server/ServerSetup.h"

// The account server's command line: flags, files, then serving until SIGINT or SIGTERM.
int main(int argc, char** argv) {
    ServerOptions opt;
    CLI::App cli{LINEHOLDS_GAME_TITLE
                 " account server: guest accounts, profiles and the server configuration",
                 "server"};
    cli.set_version_flag("--version",
                         std::string(LINEHOLDS_GAME_TITLE " server ") + LINEHOLDS_VERSION);
    std::string listen = "127.0.0.1:8125";
    cli.add_option("--listen", listen,
                   "HOST:PORT to serve on (default 127.0.0.1:8125; port 0 takes a free one)");
    cli.add_option(
        "--db", opt.db,
        "Database: a SQLite file (default accounts.db in $XDG_DATA_HOME/" LINEHOLDS_GAME_NAME
        "/server)");
    cli.add_option("--key-file", opt.keyFile,
                   "File with the shared 32-character AES key; made with a random key, mode 0600, "
                   "when missing "
                   "(default aes.key in the data folder)");
    cli.add_option("--config", opt.configFile,
                   "Settings file with the GameConfigs record; written with defaults when missing "
                   "(default config.json in the data folder)");
    cli.add_option("--threads", opt.threads,
                   "Worker threads (1 to 256, default 32); an idle keep-alive connection holds one "
                   "for a second")
        ->check(CLI::Range(1, 256));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Every bad flag is exit code 2, as for the game and the level tool.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    std::string error;
    if (!ParseListen(listen, opt.host, opt.port, error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 2;
    }
    const auto data = ServerDataFolder();
    if (opt.db.empty()) opt.db = (data / "accounts.db").string();
    if (opt.keyFile.empty()) opt.keyFile = (data / "aes.key").string();
    if (opt.configFile.empty()) opt.configFile = (data / "config.json").string();
    if (opt.db.find("://") == std::string::npos) {
        std::error_code ec;
        const std::filesystem::path dbPath(opt.db);
        if (dbPath.has_parent_path()) std::filesystem::create_directories(dbPath.parent_path(), ec);
    }

    std::string key;
    ServerConfig config;
    if (!LoadOrMakeKey(opt.keyFile, key, error) ||
        !LoadOrMakeServerConfig(opt.configFile, config, error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<AccountStore> store;
    try {
        store = OpenAccountStore(opt.db, opt.threads);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server: %s\n", e.what());
        return 2;
    }

    // The stop signals go to one waiting thread, which may call into the server safely.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const engine::SystemClock clock;
    AccountServer server(*store, key, config, opt.threads, clock);
    errno = 0;
    const int port = server.Bind(opt.host, opt.port);
    if (port < 0) {
        // The usual cause is another program on the port: say so, so that the caller can
        // pick another one.
        const int why = errno;
        std::fprintf(stderr, "server: --listen %s: cannot bind%s%s\n", listen.c_str(),
                     why == EADDRINUSE ? ": the port is in use by another program"
                     : why != 0        ? ": "
                                       : "",
                     why != 0 && why != EADDRINUSE ? std::strerror(why) : "");
        return 1;
    }
    std::mutex ending;
    std::condition_variable ended;
    bool listenReturned = false;
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
        // A stop that lands in the instant the server's loop starts can be missed by the
        // HTTP library; the database holds every answered request, so after a grace
        // period the process ends regardless.
        std::unique_lock lock(ending);
        if (!ended.wait_for(lock, std::chrono::seconds(2), [&] { return listenReturned; }))
            std::_Exit(0);
    });
    const bool bracket = opt.host.find(':') != std::string::npos;
    std::printf("server: listening on http://%s%s%s:%d/\n", bracket ? "[" : "", opt.host.c_str(),
                bracket ? "]" : "", port);
    std::fflush(stdout);
    const bool ok = server.Listen();
    {
        std::lock_guard lock(ending);
        listenReturned = true;
    }
    ended.notify_all();
    // Listen may end without a signal; one to ourselves wakes the stopper (it stays
    // blocked, and so harmless, when the stopper has already taken one).
    kill(getpid(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
