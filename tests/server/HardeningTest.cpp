/*
 * Runs the account server on a thread of the test process and drives it through real HTTP requests
 * while the test moves a fake clock. SetUp picks the folder and store, Start opens the store,
 * binds the server and returns a client, and TearDown takes it all down in reverse. Token expiry
 * and request limits are therefore checked to the second without sleeping. The tests run once on
 * SQLite and once on PostgreSQL, and Accounts looks into the database past the server.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "ScratchPostgres.h"
#include "ServerClient.h"
#include "engine/Clock.h"
#include "server/AccountServer.h"

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// 32 characters, shared by the server and the clients made here.
const std::string Key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// The account server in this process, on the fake clock, over a SQLite file or a
// scratch PostgreSQL database: what tokens and limits do as time passes, without waiting.
class HardeningTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's name contains a slash, which would nest the folder, so the line
        // number identifies the test. The store's name keeps its two runs apart.
        std::string label = std::to_string(info->line()) + "_" + GetParam();
        folder = fs::temp_directory_path() /
                 ("lineholds-hardening-" + std::to_string(getpid()) + "-" + label);
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (std::string(GetParam()) == "postgres") {
            postgres = std::make_unique<ScratchPostgres>(label);
            // Skipping leaves out the test body but TearDown still runs, with no server, store or
            // thread made yet.
            if (!postgres->Available()) GTEST_SKIP() << "LINEHOLDS_TEST_POSTGRES_URL is not set";
        }
    }
    void TearDown() override {
        // Stop makes Listen return, so it must come before join. The server works on a reference
        // to the store and goes first; the folder goes last, when the database in it is closed.
        if (thread.joinable()) {
            server->Stop();
            thread.join();
        }
        server.reset();
        store.reset();
        fs::remove_all(folder);
    }

    // Starts the server with `config`; the client speaks to it.
    Client& Start(const ServerConfig& config) {
        store = OpenAccountStore(postgres ? postgres->Url() : (folder / "accounts.db").string(), 4);
        server = std::make_unique<AccountServer>(*store, Key, config, 4, clock);
        // Port 0 lets the system choose a free one. Bind reports it before the thread starts, so
        // the client is built with the final number.
        port = server->Bind("127.0.0.1", 0);
        EXPECT_GT(port, 0);
        thread = std::thread([this] { server->Listen(); });
        client = std::make_unique<Client>(port, Key);
        return *client;
    }
    // Counts rows over a connection of its own, so the request limit does not apply and no token
    // is needed. A SQLite query that yields no row gives -1, which matches no expected count.
    int Accounts() {
        if (postgres) return std::stoi(postgres->Query("SELECT count(*) FROM accounts"));
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder / "accounts.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM accounts", -1, &count, nullptr);
        const int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        sqlite3_close(db);
        return n;
    }

    engine::FakeClock clock;
    fs::path folder;
    std::unique_ptr<ScratchPostgres> postgres;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountServer> server;
    std::unique_ptr<Client> client;
    std::thread thread;
    int port = -1;
};

// Each path a token opens, asked with `token`: the statuses, in order.
std::vector<int> EveryPath(Client& c, const std::string& token) {
    // Braced initialisers are evaluated left to right, so the requests go out in the order
    // written. The profile and name sent differ from the saved ones, so a request that slipped
    // through would show at the next login.
    return {
        c.Get("game/config2", token).status,
        c.Post("/user/updateUserProfile", json{{"profile", R"({"coins":1})"}}.dump(), token).status,
        c.Post("/user/info", json{{"username", "Mallory"}}.dump(), token).status,
        c.Post("/user/refer/set", R"({"refer_user":"1"})", token).status,
        c.Post("user/firebaseUserToken", R"({"token":"push"})", token).status};
}

TEST_P(HardeningTest, ATokenExpiresAfterItsLifetimeAndChangesNothingThen) {
    ServerConfig config = DefaultServerConfig();
    config.tokenLifetimeSeconds = 3600;
    Client& c = Start(config);
    const std::string first = c.Login("device-A")["token"];
    const std::string saved = R"({"coins":120})";
    clock.Advance(3599);
    ASSERT_EQ(c.Post("/user/updateUserProfile", json{{"profile", saved}}.dump(), first).status, 200)
        << "a second before the end it still works";
    // The token is now exactly 3600 seconds old: the lifetime excludes its last second, so 3599
    // passes and 3600 does not.
    clock.Advance(1);
    EXPECT_EQ(EveryPath(c, first), std::vector<int>(5, 401)) << "expired";

    const json again = c.Login("device-A");
    EXPECT_EQ(again["profile"], saved) << "the expired token changed nothing";
    EXPECT_EQ(again["username"], "Guest1");
    const std::string second = again["token"];
    // The second token was issued at 3600 and is 3599 seconds old at 7199, so its age counts from
    // its own login.
    clock.Advance(3599);
    EXPECT_EQ(c.Get("game/config2", second).status, 200) << "a new login dates its own token";
    EXPECT_EQ(c.Get("game/config2", first).status, 401);
    const std::string third = c.Login("device-A")["token"];
    EXPECT_EQ(EveryPath(c, second), std::vector<int>(5, 401))
        << "replayed after a newer login, before its own expiry";
    EXPECT_EQ(c.Get("game/config2", third).status, 200);
}

TEST_P(HardeningTest, AnAddressOverItsLimitGets429AndNothingIsDone) {
    ServerConfig config = DefaultServerConfig();
    // 60 a minute gives back one request a second, and at most 3 can be saved up. The login and
    // the two reads below use all 3 while the clock stands still.
    config.requestsPerMinute = 60;
    config.requestBurst = 3;
    Client& c = Start(config);
    const std::string token = c.Login("device-A")["token"];
    EXPECT_EQ(c.Get("game/config2", token).status, 200);
    EXPECT_EQ(c.Get("game/config2", token).status, 200);
    const Answer refused =
        c.Post("/user/updateUserProfile", json{{"profile", R"({"coins":9})"}}.dump(), token);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(json::parse(refused.text, nullptr, false),
              json({{"success", false}, {"error", "too many requests"}}));
    // Goes to the HTTP client directly because the Retry-After header is needed, not just status
    // and text.
    const auto waited = c.http.Get("/game/config2?gameId=125");
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->get_header_value("Retry-After"), "1") << "a request comes back each second";
    EXPECT_EQ(c.Post("auth/signinD", R"({"device_id":"device-B"})").status, 429);
    EXPECT_EQ(c.http.Get("/ip/1")->status, 429) << "every path counts";
    // A quarter of a request has come back, so 0.75 seconds remain and the header says 1.
    clock.Advance(0.25);
    EXPECT_EQ(c.http.Get("/ip/1")->get_header_value("Retry-After"), "1") << "rounded up";

    // The allowance is now 1.25, since refused requests cost nothing. The login takes 1, the next
    // read finds 0.25 and is refused, and two more seconds make 2.25.
    clock.Advance(1);
    const json back = c.Login("device-A");
    EXPECT_EQ(back["profile"], "") << "the refused update was not stored";
    EXPECT_EQ(c.Get("game/config2", back["token"]).status, 429) << "one a second after the burst";
    clock.Advance(2);
    EXPECT_EQ(c.Get("game/config2", back["token"]).status, 200);
    EXPECT_EQ(Accounts(), 1) << "the refused login made no account";
}

// Many first logins of one device at once, as a client retrying on many connections:
// one account, whichever login commits first.
TEST_P(HardeningTest, ConcurrentFirstLoginsOfOneDeviceMakeOneAccount) {
    Client& c = Start(DefaultServerConfig());
    // Takes the first account, so the id shared by the twelve logins must be above 1. A failed
    // login leaves 0, and twelve failures would be equal too.
    c.Login("device-other");
    std::vector<int> ids(12, 0);
    std::vector<std::thread> logins;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each thread has its own connection and writes only its own element, so no lock is
        // needed. Parsing without exceptions matters here, as one leaving a thread would end the
        // process.
        logins.emplace_back([&, i] {
            Client own(port, Key);
            const Answer a = own.Post("auth/signinD", R"({"device_id":"device-A"})");
            const json user = json::parse(a.text, nullptr, false);
            if (a.status == 200 && user.is_object()) ids[i] = user.value("user_id", 0);
        });
    }
    for (auto& t : logins) t.join();
    for (const int id : ids) EXPECT_EQ(id, ids.front());
    EXPECT_GT(ids.front(), 1);
    EXPECT_EQ(Accounts(), 2);
}

// The parameter is both the store SetUp chooses and the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, HardeningTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& store) { return std::string(store.param); });
}  // namespace
