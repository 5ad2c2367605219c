/*
 * Runs the server program and checks it from outside: by HTTP through `Client`, by raw bytes on a
 * socket, and by its SQLite file, log, output and exit code. A test has a folder of its own for
 * the key, configuration and database, so starting a second server in that folder is a restart
 * with the same state. Files a server should find at its start are written first. A login replaces
 * the device's token, so tests finish with the old token before they log in again, often just to
 * read back what was stored.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "LocalServer.h"
#include "ServerClient.h"
#include "TestProcess.h"
#include "server/AccountServer.h"
#include "services/AES.h"

namespace {
using json = nlohmann::json;

// Sends `bytes` on a fresh loopback connection and returns the head of the server's
// answer, or "" when it closes the connection without one; a stuck server ends it
// after 10 s of silence. `hangUp` closes our sending side after the bytes (the server
// then drops its answer), for requests the server would otherwise wait to complete.
std::string RawExchange(int port, const std::string& bytes, bool hangUp = false) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{10, 0};
    // The limit holds for each `recv`, not for the whole exchange. When it runs out, `recv`
    // returns -1 and the loop below ends with what has arrived so far.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answer;
    // A failed connect also ends in "", the same as a connection closed without an answer. A
    // caller that accepts "" therefore has to check separately that the server is still up.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // `send` may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL,
            // writing to a connection the server has closed would raise SIGPIPE and end the test
            // program; with it the call just returns -1.
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the server may refuse before it has read everything
            sent += static_cast<std::size_t>(n);
        }
        // Closes one direction only: the server sees the end of the request, while this side can
        // still read.
        if (hangUp) shutdown(fd, SHUT_WR);
        char buffer[4096];
        // Looks through everything received so far, since the blank line that ends the head may be
        // split between two reads. The last read can bring part of the body along.
        while (answer.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

// Gives each test an empty place on disk but starts no server, because several tests write a
// configuration or an old database first.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("lineholds-server-" + std::to_string(getpid()) + "-" + info->name());
        // Process ids are reused, so an earlier run that was cut short may have left a folder of
        // the same name.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Only named by `SetUp`, not created: a test that writes a file before a server has run calls
    // `create_directories` itself.
    fs::path folder;
};

TEST_F(ServerTest, FirstStartMakesAPrivateKeyAndLaterStartsKeepIt) {
    std::string key;
    {
        // The inner scope ends this server before the next one is started on the same folder.
        LocalServer server(folder);
        ASSERT_GT(server.port, 0) << server.firstLine << server.Log();
        key = server.Key();
        EXPECT_TRUE(AES::IsValidKey(key));
        struct stat st {};
        ASSERT_EQ(stat((folder / "aes.key").c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(fs::exists(folder / "config.json"));
    }
    LocalServer again(folder);
    ASSERT_GT(again.port, 0);
    EXPECT_EQ(again.Key(), key);
    // A key is never printed, at start or later.
    EXPECT_EQ(again.Log().find(key), std::string::npos);
    EXPECT_EQ(again.firstLine.find(key), std::string::npos);
}

TEST_F(ServerTest, AGuestKeepsItsAccountAndItsProfileAcrossLogins) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    const json first = client.Login("device-A");
    const json again = client.Login("device-A");
    const json other = client.Login("device-B");
    ASSERT_TRUE(first.contains("user_id"));
    EXPECT_EQ(first["user_id"], again["user_id"]);
    EXPECT_NE(first["user_id"], other["user_id"]);
    EXPECT_EQ(first["device_id"], "device-A");
    EXPECT_NE(first["username"].get<std::string>().find("Guest"), std::string::npos);
    std::string token = again["token"];
    EXPECT_EQ(token.size(), 64u);
    // The token changes with each login while the account stays the same.
    EXPECT_NE(token, first["token"].get<std::string>());
    // The record's fields in the order the client's record declares them.
    const Answer raw = client.Post("auth/signinD", R"({"device_id":"device-A"})");
    std::vector<std::string> names;
    // `ordered_json` keeps the keys as they came. The plain `json` type sorts them by name, which
    // would hide the order being checked.
    const auto ordered = nlohmann::ordered_json::parse(raw.text);
    for (auto it = ordered.begin(); it != ordered.end(); ++it) names.push_back(it.key());
    const std::vector<std::string> order = {"IsFetchFormService",
                                            "Type",
                                            "user_id",
                                            "username",
                                            "avatar_url",
                                            "balance",
                                            "balance_token",
                                            "balance_energy",
                                            "device_id",
                                            "facebook_id",
                                            "gp_id",
                                            "city",
                                            "country",
                                            "gender",
                                            "email",
                                            "token",
                                            "refer_code",
                                            "refer_user",
                                            "profile",
                                            "isInvited",
                                            "InvitedCode",
                                            "ranking_tokens",
                                            "ranking",
                                            "can_redeem"};
    // Comparing whole lists catches a missing or an extra field as well as a moved one.
    EXPECT_EQ(names, order);
    // The login made for the field order was device-A's third, and it retired the token taken from
    // the second.
    EXPECT_EQ(client.Get("game/config2", token).status, 401) << "a later login replaces the token";
    token = client.Login("device-A")["token"];

    // The profile travels as text inside the JSON payload, not as a nested object, and is expected
    // back character for character.
    const std::string profile = R"({"init":true,"coins":120})";
    EXPECT_EQ(
        client.Post("/user/updateUserProfile", json{{"profile", profile}}.dump(), token).status,
        200);
    EXPECT_EQ(
        client.Post("/user/info", json{{"username", "Ada"}, {"avatar_url", "3"}}.dump(), token)
            .status,
        200);
    // A fresh installation on the same device logs in again and gets its profile back.
    const json restored = client.Login("device-A");
    EXPECT_EQ(restored["profile"], profile);
    EXPECT_EQ(restored["username"], "Ada");
    EXPECT_EQ(restored["avatar_url"], "3");
    // The other account's profile is still empty, so the update reached only the token's owner.
    EXPECT_EQ(client.Login("device-B")["profile"], "");
}

TEST_F(ServerTest, TokensAreStoredHashedAndNeverLogged) {
    fs::create_directories(folder);
    // The burst has to cover what comes before the 429 loop: six client calls and one raw
    // exchange, at most 7 of 12. At one request a minute hardly anything comes back meanwhile, so
    // the loop's 20 tries are enough to run dry.
    std::ofstream(folder / "config.json") << R"({"requestsPerMinute": 1, "requestBurst": 12})";
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    Client client(server.port, server.Key());
    const std::string token = client.Login("device-A")["token"];
    ASSERT_EQ(client.Get("game/config2", token).status, 200);
    EXPECT_EQ(client.Get("game/config2", token + "x").status, 401);

    sqlite3* db = nullptr;
    // A second, read-only connection, opened while the server is still running on the file.
    ASSERT_EQ(sqlite3_open_v2((folder / "accounts.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT token_hash FROM accounts", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite owns this text and frees it with the statement, so it is copied into a string before
    // `sqlite3_finalize`.
    const std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(stored, HashToken(token));
    EXPECT_NE(stored, token);
    // Recent commits may still sit in the write-ahead log and not yet in the main file, so the
    // bytes of both are searched.
    const std::string files =
        ReadFile(folder / "accounts.db") + ReadFile(folder / "accounts.db-wal");
    EXPECT_EQ(files.find(token), std::string::npos);

    // Every way a request carrying the token can be refused, then the server killed and
    // started again: none of it puts the token, its hash or the key in the log.
    EXPECT_EQ(client.Raw("/user/updateUserProfile", "{oops", token).status, 400);
    EXPECT_EQ(client.Raw("/user/updateUserProfile", std::string(200 * 1024, '{'), token).status,
              400);
    // Puts the token in the path itself, where a log line about an unknown path would show it.
    EXPECT_EQ(client.Get("game/" + token, token).status, 404);
    // The answer is not looked at: this request is here for what it may leave in the log.
    RawExchange(server.port, "GET /game/config2?gameId=125 HTTP/1.1\r\nauthorization: " + token +
                                 "\r\nx-big: " + std::string(16 * 1024, 'b') + "\r\n\r\n");
    int status = 200;
    // Stops at the first 429. Starting from 200 makes the loop run at least once.
    for (int i = 0; i < 20 && status != 429; ++i) status = client.Get("game/config2", token).status;
    EXPECT_EQ(status, 429);
    // SIGKILL leaves the process no chance to finish or close anything, so the next start finds
    // only what had already reached the files.
    kill(server.pid, SIGKILL);
    // Waits until the process is really gone before its files are opened again, and reaps it.
    waitpid(server.pid, nullptr, 0);
    // The number of a reaped process can be given to another one, so it must not be kept as the
    // child's.
    server.pid = -1;
    LocalServer again(folder);
    ASSERT_GT(again.port, 0);
    // This request comes right after a 429 and still gets 200, so the new process begins with a
    // fresh allowance.
    EXPECT_EQ(Client(again.port, again.Key()).Get("game/config2", token).status, 200)
        << "the token outlives the process";
    const std::string log = again.Log();
    for (const std::string& secret : {token, HashToken(token), again.Key()})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

// Every path but the login, with a missing, unknown, forged and foreign token: refused,
// and nothing changes for the account whose token it was.
TEST_F(ServerTest, PathsRefuseMissingUnknownAndForeignTokens) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    Client client(server.port, server.Key());
    const json ada = client.Login("device-A");
    const json bob = client.Login("device-B");
    const std::string adaToken = ada["token"];
    const std::string bobToken = bob["token"];
    const int bobId = bob["user_id"];
    const std::string stale = client.Login("device-C")["token"];
    client.Login("device-C");  // a newer login replaces the older token

    // One row for each kind of bad token. The forged one keeps 63 characters of Ada's token and
    // changes the last: "0" becomes "1", anything else becomes "0", so it differs by exactly one
    // character. The foreign one is Ada's valid token on a payload that names Bob.
    const struct {
        const char* what;
        std::string token;
        std::string payloadUserId;  // empty: none named
    } who[] = {{"missing", "", ""},
               {"unknown", std::string(64, 'f'), ""},
               {"forged", adaToken.substr(0, 63) + (adaToken.back() == '0' ? "1" : "0"), ""},
               {"replaced", stale, ""},
               {"foreign", adaToken, std::to_string(bobId)}};
    for (const auto& w : who) {
        SCOPED_TRACE(w.what);
        // Takes the payload by value, so adding the id changes only this request's copy. The id
        // goes in as a number.
        auto withId = [&](json p) {
            if (!w.payloadUserId.empty()) p["user_id"] = std::stoi(w.payloadUserId);
            return p.dump();
        };
        EXPECT_EQ(
            client
                .Post("/user/updateUserProfile", withId({{"profile", R"({"hacked":1})"}}), w.token)
                .status,
            401);
        EXPECT_EQ(
            client
                .Post("/user/info", withId({{"username", "Mallory"}, {"avatar_url", "1"}}), w.token)
                .status,
            401);
        EXPECT_EQ(
            client.Post("/user/refer/set", withId({{"refer_user", std::to_string(bobId)}}), w.token)
                .status,
            401);
        // The payload's `token` is the push token to store; the one being tested travels in the
        // authorization header.
        EXPECT_EQ(
            client.Post("user/firebaseUserToken", withId({{"token", "push"}}), w.token).status,
            401);
        // A GET has no payload to name another user in. Ada's token alone would be accepted here,
        // so the foreign row is left out.
        if (w.payloadUserId.empty()) {
            EXPECT_EQ(client.Get("game/config2", w.token).status, 401);
        }
    }
    const json bobAfter = client.Login("device-B");
    EXPECT_EQ(bobAfter["profile"], "");
    EXPECT_EQ(bobAfter["username"], bob["username"]);
    // Ada logs in only after the loop. Earlier, it would have retired her token, and the foreign
    // row would have been refused as a replaced token instead.
    const json adaAfter = client.Login("device-A");
    EXPECT_EQ(adaAfter["profile"], "");
    // 0 stands for no referral.
    EXPECT_EQ(adaAfter["refer_user"], 0);
    (void)bobToken;
}

// Bad bodies get a short 400, store nothing, and the server goes on serving.
TEST_F(ServerTest, BadRequestsAreRefusedAndTheServerKeepsServing) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    Client client(server.port, server.Key());
    const std::string token = client.Login("device-A")["token"];
    // A key of the right length but not the server's: the client can encrypt with it, but the
    // server cannot read the result.
    Client wrongKey(server.port, "ZYXWVUTSRQPONMLKJIHGFEDCBA987654");

    const std::string profile = json{{"profile", R"({"a":1})"}}.dump();
    const std::string good = AES::Encode(profile, server.Key()).value();
    // The cases go inward layer by layer: the body's JSON, the `data` field, its Base64, the
    // cipher blocks, the key, the payload, then the profile, which must be text that is itself
    // JSON. For "not whole blocks", four Base64 characters carry three bytes, short of AES's
    // 16-byte block. The last case starts with a good ciphertext and adds 200 KiB.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"not JSON", "{oops"},
        {"no data", R"({"success":false})"},
        {"data not text", R"({"success":false,"data":12})"},
        {"bad Base64", R"({"success":false,"data":"@@@@"})"},
        {"not whole blocks", json{{"data", "QUJD"}}.dump()},
        {"another key",
         json{{"data", AES::Encode(profile, "ZYXWVUTSRQPONMLKJIHGFEDCBA987654").value()}}.dump()},
        {"payload not an object",
         json{{"data", AES::Encode("[1,2]", server.Key()).value()}}.dump()},
        {"profile not JSON",
         json{{"data", AES::Encode(json{{"profile", "{nope"}}.dump(), server.Key()).value()}}
             .dump()},
        {"profile not text",
         json{{"data", AES::Encode(R"({"profile":5})", server.Key()).value()}}.dump()},
        {"over the size limit", json{{"data", good + std::string(200 * 1024, 'A')}}.dump()},
    };
    for (const auto& c : cases) {
        // The token is valid throughout, so a 400 here is about the body and not about the login.
        const Answer a = client.Raw("/user/updateUserProfile", c.body, token);
        EXPECT_EQ(a.status, 400) << c.what << ": " << a.text;
        // A short answer leaves no room for echoing the request's body.
        EXPECT_LT(a.text.size(), 80u) << c.what;
    }
    EXPECT_EQ(client.Post("auth/signinD", R"({"device_id":""})").status, 400);
    // An id of 200 characters is refused as too long, just as the empty one above is refused.
    EXPECT_EQ(client.Post("auth/signinD", json{{"device_id", std::string(200, 'd')}}.dump()).status,
              400);
    EXPECT_EQ(client.Post("/user/info", json{{"avatar_url", "x1"}}.dump(), token).status, 400);
    // Goes past `Client`, which adds a gameId to each path it requests.
    EXPECT_EQ(client.http.Get("/game/config2", httplib::Headers{{"authorization", token}})->status,
              400)
        << "no gameId";
    EXPECT_EQ(wrongKey.Post("auth/signinD", R"({"device_id":"device-Z"})").status, 400);

    EXPECT_EQ(client.Get("game/config2", token).status, 200);
    EXPECT_EQ(client.Login("device-A")["profile"], "");
    // Ids count up from 1 and device-A has 1. Getting 2 shows that the logins with an empty or
    // overlong id made no account either.
    EXPECT_EQ(client.Login("device-Z")["user_id"], 2) << "the refused login made no account";
}

// Requests broken below the envelope, in the HTTP itself: each gets a 4xx or a closed
// connection, none is served, and the server answers the next client as before.
TEST_F(ServerTest, MalformedAndOversizedHttpIsRefusedWithoutHarm) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    Client client(server.port, server.Key());
    const std::string token = client.Login("device-A")["token"];
    const std::string auth = "authorization: " + token + "\r\n";
    const std::string post = "POST /user/updateUserProfile?gameId=125 HTTP/1.1\r\nHost: x\r\n";
    // A body that would be stored if it were accepted, so the empty profile at the end proves that
    // none of the cases got through.
    const std::string body =
        json{{"data", AES::Encode(R"({"profile":"{\"a\":1}"})", server.Key()).value()}}.dump();
    // Numbers the names, so that these are separate headers and not one repeated.
    auto filler = [](int count) {
        std::string headers;
        for (int i = 0; i < count; ++i) headers += "x-filler-" + std::to_string(i) + ": 1\r\n";
        return headers;
    };
    // The control: the same path and authorization in a well-formed request. Without its 200, the
    // refusals below could come from a wrong token or path and would prove nothing about the
    // malformed parts.
    const std::string fine =
        RawExchange(server.port, "GET /game/config2?gameId=125 HTTP/1.1\r\nConnection: close\r\n" +
                                     auth + "\r\n");
    ASSERT_EQ(fine.rfind("HTTP/1.1 200", 0), 0u) << "the well-formed request: " << fine;
    // An array and not a pointer, because a string built from a pointer would stop at the NUL. Its
    // size less one keeps the NUL inside and drops the terminator.
    static const char nulPath[] = "GET /game/config2\0?gameId=125 HTTP/1.1\r\n";
    // `hangUp` is set where the server would wait for more: the noise has no line end, and the
    // short body lacks 100 of its announced bytes. `post` and `auth` end after a header line, so a
    // case adds the blank line that closes the head.
    const struct {
        const char* what;
        std::string bytes;
        bool hangUp = false;
    } cases[] = {
        {"not HTTP", "HELLO THERE\r\n\r\n"},
        {"binary noise", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), true},
        {"a 64 KiB path", "GET /" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\n\r\n"},
        {"a 64 KiB header", post + auth + "x-big: " + std::string(64 * 1024, 'b') + "\r\n\r\n"},
        {"a hundred headers", post + auth + filler(100) + "\r\n"},
        {"thousands of headers", post + auth + filler(2000) + "\r\n"},
        {"a length over the limit", post + auth + "Content-Length: 99999999999\r\n\r\n" + body},
        {"a negative length", post + auth + "Content-Length: -5\r\n\r\n" + body},
        {"a body shorter than its length",
         post + auth + "Content-Length: " + std::to_string(body.size() + 100) + "\r\n\r\n" + body,
         true},
        {"chunks over the limit", post + auth + "Transfer-Encoding: chunked\r\n\r\n" +
                                      [] {
                                          std::string chunks;
                                          // Hexadecimal 1000 is 4096, so 40 chunks make 163840
                                          // bytes. They are well formed and announce no total, so
                                          // the size shows only as they are read.
                                          for (int i = 0; i < 40; ++i)
                                              chunks +=
                                                  "1000\r\n" + std::string(4096, 'c') + "\r\n";
                                          return chunks + "0\r\n\r\n";
                                      }()},
        {"a bad chunk size", post + auth + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + body},
        {"a NUL in the path", std::string(nulPath, sizeof nulPath - 1) + auth + "\r\n"},
    };
    for (const auto& c : cases) {
        const std::string answer = RawExchange(server.port, c.bytes, c.hangUp);
        // `rfind` from position 0 matches only at the start of the answer, so this asks for a 4xx
        // status line or no answer at all.
        const bool refused = answer.empty() || answer.rfind("HTTP/1.1 4", 0) == 0;
        EXPECT_TRUE(refused) << c.what << ": " << answer.substr(0, 120);
        // Looks through all that was read, not just the start, so a success that follows a refusal
        // would fail the case too.
        EXPECT_EQ(answer.find("HTTP/1.1 2"), std::string::npos) << c.what;
        EXPECT_LT(answer.size(), 1024u) << c.what;
    }
    EXPECT_EQ(client.Get("game/config2", token).status, 200) << "still serving";
    const json after = client.Login("device-A");
    EXPECT_EQ(after["profile"], "") << "nothing was stored";
    // The next id is still 2, so none of the broken requests made an account.
    EXPECT_EQ(client.Login("device-B")["user_id"], 2);
}

// The device id is unique in the database itself, not only in the server's code.
TEST_F(ServerTest, TheDatabaseHoldsOneAccountPerDevice) {
    {
        // The server makes the table and the first row, then ends with this scope before the file
        // is opened directly.
        LocalServer server(folder);
        ASSERT_GT(server.port, 0);
        Client(server.port, server.Key()).Login("device-A");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "accounts.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // Written without the server, so only the table's own constraint can refuse the second row for
    // this device.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO accounts (device_id) VALUES ('device-A')", nullptr,
                           nullptr, &error),
              SQLITE_CONSTRAINT);
    // SQLite allocated the message, so SQLite has to free it.
    sqlite3_free(error);
    sqlite3_close(db);
}

// A database written before tokens expired opens, keeps its accounts, and its tokens
// count as expired: their players simply log in again.
TEST_F(ServerTest, ADatabaseFromBeforeExpiryKeepsItsAccountsAndRetiresItsTokens) {
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "accounts.db").c_str(), &db), SQLITE_OK);
    // The table has no expiry column, and its one row holds the real hash of a known token. The
    // token is thus found by its hash, and the 401 below can only come from its missing expiry.
    const std::string old =
        "CREATE TABLE accounts (user_id INTEGER PRIMARY KEY AUTOINCREMENT, device_id TEXT NOT "
        "NULL UNIQUE, token_hash TEXT UNIQUE, username TEXT NOT NULL DEFAULT '', avatar_url TEXT "
        "NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '', "
        "refer_code TEXT NOT NULL DEFAULT '', refer_user INTEGER NOT NULL DEFAULT 0, profile TEXT "
        "NOT NULL DEFAULT '', push_token TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL "
        "DEFAULT (strftime('%s','now')));"
        "INSERT INTO accounts (device_id, token_hash, username, profile) VALUES ('device-A', '" +
        HashToken("an-old-token") + "', 'Ada', '{\"coins\":5}');";
    ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the start, so that the server has the file to itself when it brings the table
    // up to date.
    sqlite3_close(db);

    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    // Has to come before the login, which would replace the old token and give the 401 another
    // cause.
    EXPECT_EQ(client.Get("game/config2", "an-old-token").status, 401);
    const json ada = client.Login("device-A");
    EXPECT_EQ(ada["user_id"], 1);
    EXPECT_EQ(ada["username"], "Ada");
    EXPECT_EQ(ada["profile"], R"({"coins":5})");
    EXPECT_EQ(client.Get("game/config2", ada["token"]).status, 200);
    // Numbering goes on from the kept row, which has id 1.
    EXPECT_EQ(client.Login("device-B")["user_id"], 2);
}

TEST_F(ServerTest, ConfigurationComesFromTheFileAndIsChecked) {
    fs::create_directories(folder);
    std::ofstream(folder / "config.json")
        << R"({"GameConfigs": {"canRedeem": true, "global": {"minRedeemAmount": 7}}})";
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    const std::string token = client.Login("device-A")["token"];
    const Answer a = client.Get("game/config2", token);
    ASSERT_EQ(a.status, 200);
    const json config = json::parse(a.text);
    EXPECT_EQ(config["canRedeem"], true);
    EXPECT_EQ(config["global"]["minRedeemAmount"], 7);
    // The file sets only two values. A field it leaves out still has its default, so the file is
    // laid over the defaults and does not replace them.
    EXPECT_TRUE(config["lottoReward"].is_array());

    // `named` is what the error has to mention: the dotted path down to the wrong value, or
    // "config" when the file is not an object at all. The rows cover wrong types, unknown names
    // and numbers outside the range, with the token lifetime tried on both sides.
    const struct {
        const char* text;
        const char* named;
    } bad[] = {{R"({"GameConfigs": {"canRedeem": 1}})", "GameConfigs.canRedeem"},
               {R"({"GameConfigs": {"cost": {"lotto": -5}}})", "GameConfigs.cost.lotto"},
               {R"({"GameConfigs": {"colour": 1}})", "GameConfigs.colour"},
               {R"({"maxBodyBytes": 10})", "maxBodyBytes"},
               {R"({"tokenLifetimeSeconds": 10})", "tokenLifetimeSeconds"},
               {R"({"tokenLifetimeSeconds": 99999999999})", "tokenLifetimeSeconds"},
               {R"({"requestsPerMinute": 0})", "requestsPerMinute"},
               {R"({"requestBurst": "many"})", "requestBurst"},
               {R"({"gameId": "125"})", "gameId"},
               {"[1]", "config"}};
    for (const auto& b : bad) {
        // The temporary stream is closed at the end of this statement, so the program finds the
        // complete text. Opening it again empties the file of the previous case.
        std::ofstream(folder / "bad.json") << b.text;
        // Uses the running server's key but a database of its own, and port 0 lets the system
        // choose a free one, so the configuration is the only thing wrong.
        const ProgramRun run = RunProgram(
            LINEHOLDS_SERVER_BINARY, "--listen 127.0.0.1:0 --db " + (folder / "x.db").string() +
                                         " --key-file " + (folder / "aes.key").string() +
                                         " --config " + (folder / "bad.json").string());
        EXPECT_EQ(run.exitCode, 2) << b.text;
        EXPECT_NE(run.out.find(b.named), std::string::npos) << run.out;
    }
}

TEST_F(ServerTest, FlagsAreCheckedAndNamed) {
    // Asking for help or the version is a success, exit code 0. A wrong flag gives 2 and has to be
    // named in the output. Port 70000 is above 65535, the highest there is.
    const struct {
        const char* args;
        int exitCode;
        const char* says;
    } cases[] = {{"--help", 0, "--listen"},
                 {"--version", 0, "server"},
                 {"--listen 127.0.0.1:70000", 2, "--listen"},
                 {"--listen nowhere", 2, "--listen"},
                 {"--threads 0", 2, "--threads"},
                 {"--colour red", 2, "--colour"}};
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(LINEHOLDS_SERVER_BINARY, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
    fs::create_directories(folder);
    // Eight characters, too few for a key. The text is easy to recognise, so the last check can
    // look for it in the output.
    std::ofstream(folder / "short.key") << "tooshort\n";
    const ProgramRun run =
        RunProgram(LINEHOLDS_SERVER_BINARY, "--listen 127.0.0.1:0 --key-file " +
                                                (folder / "short.key").string() + " --db " +
                                                (folder / "x.db").string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.out.find("--key-file"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("tooshort"), std::string::npos) << "a key is never echoed";
}

TEST_F(ServerTest, APortInUseIsRefusedSayingSo) {
    // Held by a listening socket of this test.
    const int held = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0 from the zeroed struct, so the system picks a free one and `getsockname`
    // below tells which.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(held, 1), 0);
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &n), 0);
    const std::string listen = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    fs::create_directories(folder);
    // Everything else the server needs lies in the test's folder and is in order, so the port
    // alone can stop it.
    const ProgramRun run = RunProgram(
        LINEHOLDS_SERVER_BINARY,
        "--listen " + listen + " --key-file " + (folder / "aes.key").string() + " --db " +
            (folder / "x.db").string() + " --config " + (folder / "config.json").string());
    close(held);
    // 1 and not the 2 of a wrong flag: the address is well formed, but the server cannot start on
    // it.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("server: --listen " + listen +
                           ": cannot bind: the port is in use by another program"),
              std::string::npos)
        << run.out;
}

TEST_F(ServerTest, ReferralAndPushTokenAndIpLookups) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    Client client(server.port, server.Key());
    const json ada = client.Login("device-A");
    const json bob = client.Login("device-B");
    const std::string token = ada["token"];
    // The id goes out as text but comes back from the login as a number, hence both forms in this
    // test.
    const std::string bobId = std::to_string(bob["user_id"].get<int>());
    // The client's own text, built from its format string.
    EXPECT_EQ(client.Post("/user/refer/set", "{\"refer_user\":\"" + bobId + "\"}", token).status,
              200);
    // Only two accounts exist here, so 999 belongs to nobody.
    EXPECT_EQ(client.Post("/user/refer/set", R"({"refer_user":"999"})", token).status, 400)
        << "no such user";
    EXPECT_EQ(
        client
            .Post("/user/refer/set",
                  json{{"refer_user", std::to_string(ada["user_id"].get<int>())}}.dump(), token)
            .status,
        400)
        << "not oneself";
    // The two refused requests left the first referral in place. This login also retires `token`,
    // which is not used after it.
    EXPECT_EQ(client.Login("device-A")["refer_user"], bob["user_id"]);
    const std::string bobToken = client.Login("device-B")["token"];
    const Answer push = client.Post("user/firebaseUserToken", R"({"token":"abc"})", bobToken);
    EXPECT_EQ(push.status, 200);
    EXPECT_EQ(json::parse(push.text)["success"], true);

    // These lookups go past `Client`: they carry no token, and their answer is plain JSON and not
    // the encrypted envelope. The address is the one the connection comes from, here loopback.
    for (const char* path : {"/ip/1?gameId=125", "/ip/2?gameId=125"}) {
        const auto r = client.http.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(json::parse(r->body)["ip"], "127.0.0.1") << path;
    }
    // Both paths answer without a gameId too, and they differ in the name of the country field.
    EXPECT_TRUE(json::parse(client.http.Get("/ip/1")->body).contains("country"));
    EXPECT_TRUE(json::parse(client.http.Get("/ip/2")->body).contains("countryCode"));
}
}  // namespace
