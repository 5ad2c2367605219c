#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "server/AccountStore.h"
#include "server/ServerSetup.h"

namespace httplib {
class Server;
}
namespace engine {
class Clock;
}

// The game's account server: guest logins by device, tokens, the user record and its
// profile, the server configuration and the two IP lookups, every game path in the
// encrypted envelope. It keeps nothing between requests but what its store holds (the
// per-address request counts protect the process and are no one's account).
class AccountServer {
public:
    // `clock` dates tokens (its UTC time) and paces the request limits (its monotonic
    // time); it must outlive the server.
    AccountServer(AccountStore& store, std::string key, ServerConfig config, int threads,
                  const engine::Clock& clock);
    ~AccountServer();

    // Binds HOST:PORT (port 0: any free one); the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); false when it could not.
    bool Listen();
    // Safe from another thread, also before Listen has begun: it waits for the server
    // to run (or to have given up), so a stop signal that comes early is not lost.
    void Stop();

private:
    std::unique_ptr<httplib::Server> http;
    std::shared_ptr<void> routes;  // what the handlers call into
    std::atomic<bool> listenEnded{false};
    std::atomic<int> listeningSocket{-1};
};

// The hex SHA-256 of a token: what the store keeps instead of the token.
std::string HashToken(const std::string& token);
