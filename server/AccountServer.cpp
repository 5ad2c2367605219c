#include "server/AccountServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "engine/Clock.h"
#include "server/RateLimiter.h"
#include "server/RemoteConfigRoute.h"
#include "services/AES.h"

namespace {
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// Answered when a request is refused; short, and never echoing what was sent.
struct Refusal {
    int status;
    const char* error;
};
const Refusal BadEnvelope{400, "bad envelope"};
const Refusal BadBase64{400, "bad data"};
const Refusal BadPayload{400, "bad payload"};
const Refusal BadGame{400, "bad gameId"};
const Refusal NoToken{401, "unauthorized"};
const Refusal TooMany{429, "too many requests"};
const Refusal BadHeaders{400, "bad request"};

// A game client sends a handful of short headers; the library takes any number of them
// (each up to 8 KiB), so a request with far more is refused before it costs anything else.
constexpr std::size_t MaxHeaders = 64;
constexpr std::size_t MaxHeaderBytes = 8 * 1024;

bool HeadersFit(const httplib::Request& q) {
    if (q.headers.size() > MaxHeaders) return false;
    std::size_t bytes = 0;
    for (const auto& [name, value] : q.headers) bytes += name.size() + value.size();
    return bytes <= MaxHeaderBytes;
}

struct RefusedError {
    Refusal refusal;
};

constexpr std::size_t MaxDeviceId = 128;
constexpr std::size_t MaxPlace = 64;
constexpr std::size_t MaxName = 64;
constexpr std::size_t MaxAvatar = 9;
constexpr std::size_t MaxProfile = 64 * 1024;
constexpr std::size_t MaxPushToken = 4096;

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("the system's random generator failed");
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : raw) {
        out += Hex[static_cast<unsigned char>(c) >> 4];
        out += Hex[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

ordered UserRecord(const Account& a, const std::string& token) {
    ordered u = ordered::object();
    u["IsFetchFormService"] = true;
    u["Type"] = 0;
    u["user_id"] = a.userId;
    u["username"] = a.username;
    u["avatar_url"] = a.avatarUrl;
    u["balance"] = 0;
    u["balance_token"] = 0;
    u["balance_energy"] = 0;
    u["device_id"] = a.deviceId;
    u["facebook_id"] = "";
    u["gp_id"] = "";
    u["city"] = a.city;
    u["country"] = a.country;
    u["gender"] = 0;
    u["email"] = "";
    u["token"] = token;
    u["refer_code"] = a.referCode;
    u["refer_user"] = a.referUser;
    u["profile"] = a.profile;
    u["isInvited"] = a.referUser != 0;
    u["InvitedCode"] = "";
    u["ranking_tokens"] = 0;
    u["ranking"] = 0;
    u["can_redeem"] = false;
    return u;
}

// A string member no longer than `limit` bytes; absent gives "".
std::string StringMember(const json& payload, const char* name, std::size_t limit,
                         bool required = false) {
    const auto it = payload.find(name);
    if (it == payload.end() || it->is_null()) {
        if (required) throw RefusedError{BadPayload};
        return {};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().size() > limit)
        throw RefusedError{BadPayload};
    return it->get<std::string>();
}

class Routes {
public:
    Routes(AccountStore& s, std::string k, ServerConfig c, const engine::Clock& time)
        : store(s),
          key(std::move(k)),
          config(std::move(c)),
          clock(time),
          limiter(time, config.requestsPerMinute, config.requestBurst),
          // The configuration never changes while the process runs: encrypted once.
          configAnswer(Respond(config.gameConfigs.dump())) {}

    void Install(httplib::Server& http) {
        // Before the body is read or anything decrypted: a flood costs us little.
        http.set_pre_routing_handler([this](const httplib::Request& q, httplib::Response& r) {
            const Refusal* refused = nullptr;
            double wait = 0;
            if (!limiter.Allow(q.remote_addr, &wait)) {
                refused = &TooMany;
                // Whole seconds, rounded up: a client that waits that long is served.
                r.set_header("Retry-After",
                             std::to_string(std::max(1, static_cast<int>(std::ceil(wait)))));
            } else if (!HeadersFit(q) || !LengthFits(q)) {
                refused = &BadHeaders;
            }
            if (!refused) return httplib::Server::HandlerResponse::Unhandled;
            r.status = refused->status;
            // The body, if any, is left unread: the connection cannot carry another request.
            r.set_header("Connection", "close");
            r.set_content(json{{"success", false}, {"error", refused->error}}.dump(),
                          "application/json");
            return httplib::Server::HandlerResponse::Handled;
        });
        // Paths are matched with any number of leading slashes: the client joins its base
        // URL and the path as they come, so "/user/info" arrives as "//user/info".
        http.Post(R"(/+auth/signinD)", Wrap([this](auto& q) { return GuestLogin(q); }));
        http.Get(R"(/+game/config2)", [this](const httplib::Request& q, httplib::Response& r) {
            Answer(q, r, [&] {
                Authorize(q);
                return configAnswer;
            });
        });
        http.Post(R"(/+user/refer/set)", Wrap([this](auto& q) { return ReferSet(q); }));
        http.Post(R"(/+user/info)", Wrap([this](auto& q) { return UserInfo(q); }));
        http.Post(R"(/+user/updateUserProfile)",
                  Wrap([this](auto& q) { return UpdateProfile(q); }));
        http.Post(R"(/+user/firebaseUserToken)", Wrap([this](auto& q) { return PushToken(q); }));
        http.Get(R"(/+game/remoteConfig)",
                 Wrap([this](auto&) { return RemoteConfigAnswer(config.remoteConfig); }));
        // The IP lookups answer in the two formats the client reads, plain JSON, from
        // the address the request comes from; they need no account.
        http.Get(R"(/+ip/1)", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(
                json{{"ip", q.remote_addr}, {"city", ""}, {"country", ""}, {"country_name", ""}}
                    .dump(),
                "application/json");
        });
        http.Get(R"(/+ip/2)", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(json{{"query", q.remote_addr},
                               {"ip", q.remote_addr},
                               {"city", ""},
                               {"countryCode", ""}}
                              .dump(),
                          "application/json");
        });
    }

private:
    using Handler = std::function<std::string(const httplib::Request&)>;

    // A declared length over the limit is refused before the library would read (and
    // throw away) that many bytes, holding a worker for as long as the sender likes.
    bool LengthFits(const httplib::Request& q) const {
        if (!q.has_header("Content-Length")) return true;
        const std::string text = q.get_header_value("Content-Length");
        return !text.empty() && text.size() <= 9 &&
               text.find_first_not_of("0123456789") == std::string::npos &&
               std::stoul(text) <= config.maxBodyBytes;
    }

    // A request's payload, decrypted from its envelope; a GET has none.
    json Payload(const httplib::Request& q) const {
        if (q.method != "POST") return json::object();
        if (q.body.size() > config.maxBodyBytes) throw RefusedError{BadEnvelope};
        const json envelope = json::parse(q.body, nullptr, false);
        if (envelope.is_discarded() || !envelope.is_object()) throw RefusedError{BadEnvelope};
        const auto data = envelope.find("data");
        if (data == envelope.end() || !data->is_string()) throw RefusedError{BadEnvelope};
        const auto& text = data->get_ref<const std::string&>();
        if (text.empty()) return json::object();
        if (!base64::Decode(text)) throw RefusedError{BadBase64};
        const auto plain = AES::Decode(text, key);
        if (!plain) throw RefusedError{BadBase64};
        json payload = json::parse(*plain, nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) throw RefusedError{BadPayload};
        return payload;
    }

    std::string Respond(const std::string& text) const {
        ordered envelope = ordered::object();
        envelope["success"] = true;
        envelope["data"] = AES::Encode(text, key).value_or("");
        return envelope.dump();
    }

    // Runs `answer` for the whole encrypted answer, turning refusals into their status.
    template <typename Answerer>
    void Answer(const httplib::Request& q, httplib::Response& r, Answerer&& answer) {
        try {
            if (!q.has_param("gameId") ||
                q.get_param_value("gameId") != std::to_string(config.gameId))
                throw RefusedError{BadGame};
            r.set_content(answer(), "application/json");
        } catch (const RefusedError& e) {
            r.status = e.refusal.status;
            r.set_content(json{{"success", false}, {"error", e.refusal.error}}.dump(),
                          "application/json");
        } catch (const std::exception& e) {
            // Store failures: logged without the request, which may hold a token.
            std::fprintf(stderr, "server: %s %s: %s\n", q.method.c_str(), q.path.c_str(), e.what());
            r.status = 500;
            r.set_content(R"({"success":false,"error":"server error"})", "application/json");
        }
    }

    std::function<void(const httplib::Request&, httplib::Response&)> Wrap(
        std::function<std::string(const httplib::Request&)> handler) {
        return
            [this, handler = std::move(handler)](const httplib::Request& q, httplib::Response& r) {
                Answer(q, r, [&] { return Respond(handler(q)); });
            };
    }

    std::int64_t NowSeconds() const { return clock.UtcMilliseconds() / 1000; }

    // The id of the account whose current, unexpired token the request carries.
    int Authorize(const httplib::Request& q) const {
        const std::string token = q.get_header_value("authorization");
        if (token.empty() || token.size() > 128) throw RefusedError{NoToken};
        const auto owner = store.TokenOwner(HashToken(token), NowSeconds());
        if (!owner) throw RefusedError{NoToken};
        return *owner;
    }

    // A payload naming another account than the token's is refused as unauthorized.
    static void OwnAccountOnly(const json& payload, int userId) {
        const auto it = payload.find("user_id");
        if (it == payload.end() || it->is_null()) return;
        if (!it->is_number_integer() || it->get<long long>() != userId) throw RefusedError{NoToken};
    }

    std::string GuestLogin(const httplib::Request& q) {
        const json p = Payload(q);
        const std::string device = StringMember(p, "device_id", MaxDeviceId, true);
        if (device.empty()) throw RefusedError{BadPayload};
        const std::string city = StringMember(p, "city", MaxPlace);
        const std::string country = StringMember(p, "country", MaxPlace);
        const std::string token = RandomHex(32);
        const Account a =
            store.GuestLogin(device, city, country, HashToken(token),
                             NowSeconds() + config.tokenLifetimeSeconds, RandomHex(4));
        return UserRecord(a, token).dump();
    }

    std::string ReferSet(const httplib::Request& q) {
        const int user = Authorize(q);
        const json p = Payload(q);
        OwnAccountOnly(p, user);
        const std::string text = StringMember(p, "refer_user", 10, true);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            throw RefusedError{BadPayload};
        const long long id = std::stoll(text);
        if (id < 1 || id > 2147483647 || id == user || !store.Exists(static_cast<int>(id)))
            throw RefusedError{BadPayload};
        const bool set = store.SetReferUser(user, static_cast<int>(id));
        return json{{"success", set}}.dump();
    }

    std::string UserInfo(const httplib::Request& q) {
        const int user = Authorize(q);
        const json p = Payload(q);
        OwnAccountOnly(p, user);
        const std::string name = StringMember(p, "username", MaxName);
        const std::string avatar = StringMember(p, "avatar_url", MaxAvatar);
        if (avatar.find_first_not_of("0123456789") != std::string::npos)
            throw RefusedError{BadPayload};
        store.SetUserInfo(user, name, avatar);
        return json{{"success", true}}.dump();
    }

    std::string UpdateProfile(const httplib::Request& q) {
        const int user = Authorize(q);
        const json p = Payload(q);
        OwnAccountOnly(p, user);
        const std::string profile = StringMember(p, "profile", MaxProfile, true);
        if (!profile.empty()) {
            const json doc = json::parse(profile, nullptr, false);
            if (doc.is_discarded() || !doc.is_object()) throw RefusedError{BadPayload};
        }
        store.SetProfile(user, profile);
        return json{{"success", true}}.dump();
    }

    std::string PushToken(const httplib::Request& q) {
        const int user = Authorize(q);
        const json p = Payload(q);
        OwnAccountOnly(p, user);
        store.SetPushToken(user, StringMember(p, "token", MaxPushToken, true));
        return json{{"success", true}}.dump();
    }

    AccountStore& store;
    const std::string key;
    const ServerConfig config;
    const engine::Clock& clock;
    RateLimiter limiter;
    const std::string configAnswer;
};
}  // namespace

std::string HashToken(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr);
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += Hex[digest[i] >> 4];
        out += Hex[digest[i] & 15];
    }
    return out;
}

AccountServer::AccountServer(AccountStore& store, std::string key, ServerConfig config, int threads,
                             const engine::Clock& clock)
    : http(std::make_unique<httplib::Server>()) {
    const std::size_t limit = config.maxBodyBytes;
    auto made = std::make_shared<Routes>(store, std::move(key), std::move(config), clock);
    made->Install(*http);
    routes = made;
    http->set_payload_max_length(limit);
    // An answer is one small write: waiting for the peer's ACK (Nagle) would add 40 ms.
    http->set_tcp_nodelay(true);
    // Idle keep-alive connections hold a worker each; a short wait frees them for others.
    http->set_keep_alive_timeout(1);
    // The library's default closes a connection after five requests, so a busy client
    // would connect anew every fifth request, through an accept queue of five. A
    // connection holds its worker until it closes, so some turnover stays: with more
    // clients than workers, the waiting ones get their turn.
    http->set_keep_alive_max_count(100);
    http->set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listeningSocket = sock;
    });
    // A body over the limit is a bad request like any other, not a special status.
    http->set_error_handler([](const httplib::Request&, httplib::Response& r) {
        if (r.status == 413) r.status = 400;
        if (r.body.empty())
            r.set_content(json{{"success", false},
                               {"error", r.status == 404 ? "no such path" : "bad request"}}
                              .dump(),
                          "application/json");
    });
    http->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
}

AccountServer::~AccountServer() = default;

int AccountServer::Bind(const std::string& host, int port) {
    const int bound =
        port == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, port) ? port : -1);
    // The library listens with a queue of five: clients that all connect at once (after
    // a restart) would wait out SYN retries. Listening again only lengthens the queue.
    if (bound > 0 && listeningSocket >= 0) ::listen(listeningSocket, SOMAXCONN);
    return bound;
}

bool AccountServer::Listen() {
    const bool ok = http->listen_after_bind();
    listenEnded = true;
    return ok;
}

void AccountServer::Stop() {
    // The library ignores a stop before its loop runs; the wait is as short as the
    // listening thread's start.
    while (!http->is_running() && !listenEnded) std::this_thread::yield();
    http->stop();
}
