#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "LocalServer.h"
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
        const char* url = std::getenv("LINEHOLDS_TEST_POSTGRES_URL");
        if (!url || !*url) GTEST_SKIP() << "LINEHOLDS_TEST_POSTGRES_URL is not set";
        base = url;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        name = "lineholds_" + std::to_string(getpid()) + "_" + std::to_string(info->line());
        folder = fs::temp_directory_path() / ("lineholds-pg-" + name);
        fs::remove_all(folder);
        ASSERT_TRUE(Admin("CREATE DATABASE " + name));
        created = true;
    }
    void TearDown() override {
        if (created) Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        fs::remove_all(folder);
    }
    bool Admin(const std::string& sql) {
        PGconn* c = PQconnectdb(base.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) ADD_FAILURE() << PQresultErrorMessage(r);
            PQclear(r);
        } else {
            ADD_FAILURE() << PQerrorMessage(c);
        }
        PQfinish(c);
        return ok;
    }
    std::string Url() const {
        return base + (base.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name;
    }
    std::string StoredTokenHash() {
        PGconn* c = PQconnectdb(Url().c_str());
        PGresult* r = PQexec(c, "SELECT token_hash FROM accounts ORDER BY user_id LIMIT 1");
        std::string hash = PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        PQfinish(c);
        return hash;
    }
    std::string base, name;
    fs::path folder;
    bool created = false;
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
    EXPECT_EQ(client.Raw("/user/updateUserProfile", "{oops", token).status, 400);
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
    fs::copy_file(folder / "one" / "aes.key", folder / "two" / "aes.key");
    LocalServer two(folder / "two", {"--db", Url()});
    ASSERT_GT(two.port, 0) << two.Log();
    Client a(one.port, one.Key());
    Client b(two.port, two.Key());
    const json viaOne = a.Login("device-A");
    EXPECT_EQ(b.Get("game/config2", viaOne["token"]).status, 200);
    EXPECT_EQ(b.Login("device-A")["user_id"], viaOne["user_id"]);
}
}  // namespace
