// One path of the account server (--path=NAME, e.g. --path=user/info), served in this
// process on a loopback port with a SQLite store of its own. The first byte of an input
// picks how the rest is sent: as the raw body or sealed in a proper envelope, with or
// without a valid login token. Every answer must be 200, 400 or 401 (never a server
// error, never silence), and a 200 must be an envelope that opens under the key.
#include <unistd.h>

#include <httplib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "FuzzSupport.h"
#include "engine/Clock.h"
#include "server/AccountServer.h"
#include "server/AccountStore.h"
#include "services/AES.h"

namespace {

const std::string Key = "0123456789abcdefghijklmnopqrstuv";
const char* const Paths[] = {
    "auth/signinD",           "game/config2",   "game/remoteConfig",     "user/info",
    "user/updateUserProfile", "user/refer/set", "user/firebaseUserToken"};

struct Served {
    std::string path;
    bool get = false;
    std::unique_ptr<AccountStore> store;
    engine::SystemClock clock;
    std::unique_ptr<AccountServer> server;
    std::unique_ptr<httplib::Client> client;
    std::string token;
};
Served* served = nullptr;

std::string Seal(const std::string& payload) {
    return nlohmann::json{{"success", false}, {"data", AES::Encode(payload, Key).value_or("")}}
        .dump();
}

// Opens a 200's envelope; absent when it is not one.
std::optional<std::string> Open(const std::string& body) {
    const auto envelope = nlohmann::json::parse(body, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_string())
        return std::nullopt;
    return AES::Decode(envelope["data"].get<std::string>(), Key);
}

[[noreturn]] void Fail(const char* what, int status) {
    std::fprintf(stderr, "fuzz_server %s: %s (status %d)\n", served->path.c_str(), what, status);
    std::abort();
}

std::string Login(const std::string& device) {
    const auto r = served->client->Post("/auth/signinD?gameId=125",
                                        Seal(nlohmann::json{{"device_id", device}}.dump()),
                                        "application/json");
    if (!r || r->status != 200) Fail("the set-up login failed", r ? r->status : -1);
    const auto user = nlohmann::json::parse(Open(r->body).value_or(""), nullptr, false);
    if (!user.is_object() || !user.contains("token")) Fail("the set-up login gave no token", 200);
    return user["token"].get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    served = new Served;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "--path=", 7) == 0) served->path = (*argv)[i] + 7;
    }
    bool known = false;
    for (const char* p : Paths) known = known || served->path == p;
    if (!known) {
        std::fprintf(stderr, "fuzz_server: --path= must name one of the server's paths:");
        for (const char* p : Paths) std::fprintf(stderr, " %s", p);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    served->get = served->path == "game/config2" || served->path == "game/remoteConfig";
    std::string folder =
        (std::filesystem::temp_directory_path() / "lineholds-fuzz-server.XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    served->store = OpenAccountStore(folder + "/accounts.db", 4);
    // One client sends every input: the per-address limits at their widest, so the
    // fuzzer meets the handlers and not the limiter.
    ServerConfig config = DefaultServerConfig();
    config.requestsPerMinute = 60'000'000;
    config.requestBurst = 1'000'000;
    served->server = std::make_unique<AccountServer>(*served->store, Key, config, 4, served->clock);
    const int port = served->server->Bind("127.0.0.1", 0);
    if (port <= 0) std::abort();
    std::thread([] { served->server->Listen(); }).detach();
    served->client = std::make_unique<httplib::Client>("127.0.0.1", port);
    served->client->set_keep_alive(true);
    // Without it every small request waits out the peer's delayed ACK.
    served->client->set_tcp_nodelay(true);
    served->token = Login("fuzz-device-a");
    Login("fuzz-device-b");  // user 2, someone to be referred by
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string rest = fuzz::Text(data + 1, size - 1);
    httplib::Headers headers;
    if (mode & 2) headers.emplace("authorization", served->token);
    const std::string url = "/" + served->path + "?gameId=125";
    // A GET has no body: the rest stands in for the token.
    if (served->get && !(mode & 2)) headers.emplace("authorization", rest.substr(0, 200));
    httplib::Result r = served->get
                            ? served->client->Get(url, headers)
                            : served->client->Post(url, headers, (mode & 1) ? Seal(rest) : rest,
                                                   "application/json");
    if (!r) {
        // A header the client itself refuses to send (a line break in the token) is no answer.
        if (r.error() == httplib::Error::Write && served->get) return 0;
        Fail("no answer", -1);
    }
    if (r->status != 200 && r->status != 400 && r->status != 401)
        Fail("unexpected status", r->status);
    if (r->status == 200 && !Open(r->body)) Fail("a 200 that is not an envelope", 200);
    return 0;
}
