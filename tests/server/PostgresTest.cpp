/*
 * Runs the server against a PostgreSQL database and checks it from both sides: over HTTP through
 * `Client`, and by SQL sent straight to the same database. A test first starts a `LocalServer` on
 * its scratch database, then builds the client from that server's port and key. A login issues a
 * new token and retires the device's previous one, so the order of logins decides which token
 * still works. Tests therefore use a token first and log in again last, to read back what was
 * stored.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

#include "LocalServer.h"
#include "ScratchPostgres.h"
#include "ServerClient.h"
#include "server/AccountServer.h"

namespace {
using json = nlohmann::json;

// The account checks again, on PostgreSQL: each test gets a database of its own on the
// cluster named by LINEHOLDS_TEST_POSTGRES_URL (the test script starts a throwaway one);
// without it they are skipped.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's source line becomes the end of the database name, after the process id. It
        // differs between the tests here, and being digits it fits unquoted into the SQL that
        // creates the database.
        database = std::make_unique<ScratchPostgres>(std::to_string(info->line()));
        // Skipping leaves `SetUp` before `folder` is set. `TearDown` still runs and then removes
        // an empty path, which does nothing.
        if (!database->Available()) GTEST_SKIP() << "LINEHOLDS_TEST_POSTGRES_URL is not set";
        folder = fs::temp_directory_path() /
                 ("lineholds-pg-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Url() const { return database->Url(); }
    std::string StoredTokenHash() const {
        // The lowest user id belongs to the first device that logged in. With no account yet the
        // answer is "".
        return database->Query("SELECT token_hash FROM accounts ORDER BY user_id LIMIT 1");
    }
    // Destroyed with the fixture, after the test body's servers are gone; that drops the database.
    std::unique_ptr<ScratchPostgres> database;
    fs::path folder;
};

TEST_F(PostgresTest, AccountsTokensAndProfilesHoldOnPostgres) {
    LocalServer server(folder, {"--db", Url()});
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    const json first = client.Login("device-A");
    const json again = client.Login("device-A");
    const json other = client.Login("device-B");
    EXPECT_EQ(first["user_id"], again["user_id"]);
    EXPECT_NE(first["user_id"], other["user_id"]);
    EXPECT_NE(first["username"].get<std::string>().find("Guest"), std::string::npos);
    const std::string token = again["token"];
    // One row keeps one hash, that of the second login's token.
    EXPECT_EQ(StoredTokenHash(), HashToken(token));
    EXPECT_EQ(client.Get("game/config2", first["token"]).status, 401)
        << "replaced by the later login";

    const std::string profile = R"({"init":true,"coins":7})";
    EXPECT_EQ(
        client.Post("/user/updateUserProfile", json{{"profile", profile}}.dump(), token).status,
        200);
    const std::string bobToken = other["token"];
    const int adaId = again["user_id"];
    for (const std::string& bad : {std::string(), std::string(64, 'f'), bobToken}) {
        json payload = {{"profile", R"({"hacked":1})"}};
        // Bob's token is valid, so alone it would let him change his own profile. Naming Ada's id
        // is what makes this request a foreign one.
        if (bad == bobToken) payload["user_id"] = adaId;
        EXPECT_EQ(client.Post("/user/updateUserProfile", payload.dump(), bad).status, 401);
        EXPECT_EQ(
            client.Post("/user/info", json{{"username", "Mallory"}, {"user_id", adaId}}.dump(), bad)
                .status,
            401);
    }
    EXPECT_EQ(
        client
            .Post("/user/refer/set",
                  "{\"refer_user\":\"" + std::to_string(other["user_id"].get<int>()) + "\"}", token)
            .status,
        200);
    // `Raw` skips the envelope, so the broken text reaches the server as it stands.
    EXPECT_EQ(client.Raw("/user/updateUserProfile", "{oops", token).status, 400);
    // This login retires `token`, so each request made with it has to come before.
    const json restored = client.Login("device-A");
    EXPECT_EQ(restored["profile"], profile);
    EXPECT_EQ(restored["username"], first["username"]);
    EXPECT_EQ(restored["refer_user"], other["user_id"]);
    EXPECT_EQ(client.Get("game/config2", client.Login("device-B")["token"]).status, 200);
}

// Two servers on one database, as behind a load balancer: an account made through one
// is the account the other answers with, and a token from one works on the other.
TEST_F(PostgresTest, TwoInstancesServeOneDatabase) {
    LocalServer one(folder / "one", {"--db", Url()});
    ASSERT_GT(one.port, 0) << one.Log();
    fs::create_directories(folder / "two");
    // The key is copied before the second start, so that both servers share one, as a client
    // holding a single key needs. `copy_file` makes no folders, hence the line before it.
    fs::copy_file(folder / "one" / "aes.key", folder / "two" / "aes.key");
    LocalServer two(folder / "two", {"--db", Url()});
    ASSERT_GT(two.port, 0) << two.Log();
    Client a(one.port, one.Key());
    Client b(two.port, two.Key());
    const json viaOne = a.Login("device-A");
    EXPECT_EQ(b.Get("game/config2", viaOne["token"]).status, 200);
    // Logging in through the second server replaces the token from the first, so that token is
    // tried beforehand.
    EXPECT_EQ(b.Login("device-A")["user_id"], viaOne["user_id"]);
    // One account per device is the database's own rule, whichever server writes.
    PGconn* c = PQconnectdb(Url().c_str());
    PGresult* r = PQexec(c, "INSERT INTO accounts (device_id) VALUES ('device-A')");
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    // The SQLSTATE tells a duplicate from other fatal errors, such as a missing table. Its text
    // belongs to the result and is gone after `PQclear`.
    EXPECT_STREQ(PQresultErrorField(r, PG_DIAG_SQLSTATE), "23505") << "a unique violation";
    PQclear(r);
    PQfinish(c);
}
// When the database fails under it, the server answers 500, logs the reason without the
// request's token, and serves again once the database is back.
TEST_F(PostgresTest, ADatabaseFailureIsLoggedWithoutSecretsAndPasses) {
    LocalServer server(folder, {"--db", Url()});
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    const std::string token = client.Login("device-A")["token"];
    // Renaming the table makes statements on it fail while the connection stays up, and keeps the
    // rows, so the same token works after the rename back.
    database->Query("ALTER TABLE accounts RENAME TO accounts_away");
    EXPECT_EQ(client.Get("game/config2", token).status, 500);
    EXPECT_EQ(client.Post("auth/signinD", R"({"device_id":"device-B"})").status, 500);
    database->Query("ALTER TABLE accounts_away RENAME TO accounts");
    EXPECT_EQ(client.Get("game/config2", token).status, 200);
    const std::string log = server.Log();
    EXPECT_NE(log.find("accounts"), std::string::npos) << "the reason is logged: " << log;
    for (const std::string& secret : {token, HashToken(token), server.Key()})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
}
// A database made before tokens expired gains the column on start; its old tokens count
// as expired and its accounts stay.
TEST_F(PostgresTest, ADatabaseFromBeforeExpiryIsCarriedOver) {
    // Must run before the server starts, so that the server finds this table already there,
    // without an expiry column.
    database->Query(
        "CREATE TABLE accounts (user_id SERIAL PRIMARY KEY, device_id TEXT NOT NULL UNIQUE, "
        "token_hash TEXT UNIQUE, username TEXT NOT NULL DEFAULT '', avatar_url TEXT NOT NULL "
        "DEFAULT '', city TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '', refer_code "
        "TEXT NOT NULL DEFAULT '', refer_user INTEGER NOT NULL DEFAULT 0, profile TEXT NOT NULL "
        "DEFAULT '', push_token TEXT NOT NULL DEFAULT '', created_at TIMESTAMPTZ NOT NULL DEFAULT "
        "now())");
    database->Query("INSERT INTO accounts (device_id, token_hash, username) VALUES ('device-A', '" +
                    HashToken("an-old-token") + "', 'Ada')");
    LocalServer server(folder, {"--db", Url()});
    ASSERT_GT(server.port, 0) << server.Log();
    Client client(server.port, server.Key());
    // The stored hash matches this token, so the refusal comes from its missing expiry and not
    // from an unknown token.
    EXPECT_EQ(client.Get("game/config2", "an-old-token").status, 401);
    const json ada = client.Login("device-A");
    EXPECT_EQ(ada["user_id"], 1);
    EXPECT_EQ(ada["username"], "Ada");
    EXPECT_EQ(client.Get("game/config2", ada["token"]).status, 200);
    // Ada's row took 1 from the table's sequence, so the next account is 2, as its guest name
    // shows.
    EXPECT_EQ(client.Login("device-B")["username"], "Guest2");
}
}  // namespace
