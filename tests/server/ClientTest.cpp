/*
 * Runs the game's account, profile, configuration and push token code against an account server
 * over loopback HTTP. Most tests start a LocalServer on a folder of their own and point an
 * Installation at it; a second Installation on the same server then shows what the server kept.
 * Requests move only while a test pumps the NetworkManager, so each step pumps until its callback
 * or an idle network. An Installation sets process-wide values, so one must end before the next
 * begins. The last group runs the server inside this process on a separate fake clock, to step
 * through refusals and retries.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "LocalServer.h"
#include "TestProcess.h"
#include "TestWorld.h"
#include "app/App.h"
#include "app/LocalUserData.h"
#include "app/LocalUserSystem.h"
#include "framework/Storage.h"
#include "platform/Firebase.h"
#include "server/AccountServer.h"
#include "server/AccountStore.h"
#include "server/ServerSetup.h"
#include "services/AES.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"
#include "services/NetworkSetting.h"
#include "services/SDKManager.h"
#include "services/VeyProfile.h"

namespace {

// A loopback port that accepts connections and never answers (the kernel queues
// them); closed at the end. Port 0 when it could not be made.
class SilentPort {
public:
    SilentPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // Binding to port 0 lets the kernel choose a free one, which getsockname then reads back.
        // If any of the three calls fails, `port` keeps its 0, which the caller has to check.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 8) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentPort() { close(fd); }
    int fd = -1;
    int port = 0;
};

// A port with nothing listening: bound, then let go.
int ClosedPort() {
    SilentPort p;
    // The number is copied into the result before the destructor of `p` closes the socket.
    return p.port;
}

// One installation of the game: its own engine and stored settings, the account system
// as the root registers it, talking to `apiHost`.
class Installation {
public:
    // `world` is a member, so the engine already exists when this body runs. The device identity
    // is the same for every Installation, which is how a fresh one with empty storage gets its
    // earlier account back from the server.
    Installation(const std::string& apiHost, const std::string& key) {
        Configs::apiHost = apiHost;
        AES::SetKey(key);
        DeviceIdentity::SetForTests("test-device");
        App::SetGameSystems({GameSystemEntry::Of<LocalUserSystem>()});
    }
    // These values are process-wide, so they are cleared here and do not reach the next
    // installation or test.
    ~Installation() {
        Configs::apiHost.clear();
        AES::SetKey("");
        DeviceIdentity::SetForTests("");
    }
    LocalUserSystem& Users() { return App::Instance().GetSystem<LocalUserSystem>(); }
    LocalUserData& Local() { return App::Instance().LocalUser(); }

    // Pumps the network (waiting on its sockets, never on a clock) until `done`, at most
    // a bounded number of rounds.
    template <class F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i) NetworkManager::Instance()->Pump(25);
        // Asks once more after the loop, so a condition met in the very last round still counts.
        return done();
    }
    // True means that the login called back, not that a server accepted it: the offline user
    // finishes it too. Tests that need the server check IsFetchFormService or isLogin.
    bool Login() {
        bool finished = false;
        Users().GuestLogin([&] { finished = true; });
        return PumpUntil([&] { return finished; });
    }
    bool Settle() {
        // A request waiting for a retry counts as in flight too, so this does not report true
        // while one is waiting.
        return PumpUntil([] { return NetworkManager::Instance()->InFlight() == 0; });
    }

    TestWorld world;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number and test name keep test runs at the same time out of each other's
        // folders. Whatever an earlier run left is removed, so the server starts without accounts.
        folder = fs::temp_directory_path() /
                 ("lineholds-client-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Host(int port) const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    fs::path folder;
};

TEST_F(ClientTest, FirstStartLogsInStoresTheTokenAndLaterStartsKeepTheAccount) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    int userId = 0;
    {
        Installation game(Host(server.port), server.Key());
        EXPECT_FALSE(NetworkManager::Instance()->isLogin()) << "a fresh installation has no token";
        ASSERT_TRUE(game.Login());
        const User& user = game.Local().User;
        EXPECT_TRUE(user.IsFetchFormService);
        EXPECT_GT(user.user_id, 0);
        EXPECT_TRUE(game.Local().isLogin());
        EXPECT_EQ(Storage::Instance().GetString("user_token", ""), user.token);
        EXPECT_EQ(NetworkManager::Instance()->user_token, user.token);
        EXPECT_TRUE(user.NeedChangeName()) << user.username;
        // The block ends this installation, so the next one starts with the global settings
        // cleared.
        userId = user.user_id;
        // The token goes with later requests: the configuration needs it.
        bool fetched = false;
        game.Users().FetchGameConfig([&] { fetched = true; });
        ASSERT_TRUE(game.PumpUntil([&] { return fetched; }));
        EXPECT_TRUE(game.Local().NetGameConfig.has_value());
        // Both lookups answer from our own server, each in its own format.
        int answers = 0;
        game.Users().FetchIpInfo([&] { ++answers; });
        // FetchIpInfo calls back once for each of its two lookups, so one answer is not enough to
        // go on.
        ASSERT_TRUE(game.PumpUntil([&] { return answers == 2; }));
        ASSERT_TRUE(game.Local().IpGroup.IPInfo_1 && game.Local().IpGroup.IPInfo_2);
        EXPECT_EQ(game.Local().IpGroup.IPInfo_1->ip, "127.0.0.1");
    }
    Installation again(Host(server.port), server.Key());
    ASSERT_TRUE(again.Login());
    // The same device identity must lead to the same account rather than to a new one.
    EXPECT_EQ(again.Local().User.user_id, userId);
    // The token gives access to the account, so the server must not write it to its log.
    EXPECT_EQ(server.Log().find(again.Local().User.token), std::string::npos);
}

TEST_F(ClientTest, WithoutAServerTheOfflineUserTakesOverAndPlayGoesOn) {
    const struct {
        const char* what;
        std::string host;
    } cases[] = {{"nothing listening", Host(ClosedPort())}, {"no server configured", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation game(c.host, "0123456789abcdefghijABCDEFGHIJ!?");
        // A token from an earlier login is planted to show that the offline login overwrites it.
        Storage::Instance().SetString("user_token", "old");
        ASSERT_TRUE(game.Login());
        EXPECT_EQ(game.Local().User.username, "MockupLoginName");
        EXPECT_FALSE(game.Local().User.IsFetchFormService);
        EXPECT_FALSE(game.Local().isLogin());
        // The default differs from the expected value, so a key that was merely missing would fail
        // here.
        EXPECT_EQ(Storage::Instance().GetString("user_token", "x"), "")
            << "replaced by the offline user's";
        bool fetched = false;
        game.Users().FetchGameConfig([&] { fetched = true; });
        // The fetch has to call back without a server as well, or whoever waits for it would never
        // go on.
        ASSERT_TRUE(game.PumpUntil([&] { return fetched; }));
        EXPECT_EQ(game.Local().GetIsOrganic(), true);
    }
}

TEST_F(ClientTest, ATimeOutReachesTheCallerAsAnError) {
    SilentPort silent;
    ASSERT_GT(silent.port, 0);
    Installation game(Host(silent.port), "0123456789abcdefghijABCDEFGHIJ!?");
    // Has to be set before the request starts; the short limit lets it run out within the bounded
    // pumping.
    NetworkSetting::Instance().NetConnectTimeout = 1;
    bool done = false;
    bool error = false;
    NetworkManager::Instance()->Get("game/config2",
                                    [&](bool hasError, const std::optional<std::string>&) {
                                        done = true;
                                        error = hasError;
                                    });
    ASSERT_TRUE(game.PumpUntil([&] { return done; }));
    EXPECT_TRUE(error);
}

TEST_F(ClientTest, AProfileChangeReachesTheServerAndComesBackOnAFreshInstallation) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    {
        Installation game(Host(server.port), server.Key());
        ASSERT_TRUE(game.Login());
        // Each Set changes the local profile and sends it on. Settle below waits until it has
        // landed, since the installation ends with the block.
        VeyProfile::Set<std::int32_t>("coins", 5);
        VeyProfile::Set<bool>(VeyProfile::InitKey, true);
        ASSERT_TRUE(game.Settle());
    }
    {
        Installation fresh(Host(server.port), server.Key());
        // The unset init mark is what lets the login fill the profile from the server; the last
        // part of this test shows the opposite case.
        EXPECT_FALSE(VeyProfile::IsInit());
        ASSERT_TRUE(fresh.Login());
        EXPECT_TRUE(VeyProfile::IsInit());
        EXPECT_EQ(VeyProfile::Get<std::int32_t>("coins", 0), 5);
        // Compared as text, so the order of the keys counts as well: init comes first although
        // coins was set first.
        EXPECT_EQ(VeyProfile::LocalJson(), R"({"init":true,"coins":5})");
    }
    // An installation whose profile is already initialised keeps its own.
    Installation own(Host(server.port), server.Key());
    VeyProfileUnit mine(R"({"init":true,"coins":9})");
    // Planted before the login while the server still holds 5 coins; reading 9 afterwards shows
    // that the server's copy was not taken over.
    VeyProfile::UpdateLocalJsonData(mine.DicToJsonString());
    ASSERT_TRUE(own.Login());
    EXPECT_EQ(VeyProfile::Get<std::int32_t>("coins", 0), 9);
}

TEST_F(ClientTest, ARedeemSwitchEndsAnOrganicInstallationOnce) {
    // SetUp only removes the folder, so it has to be made before the file can be written. The
    // temporary stream closes at the end of its statement, which puts the whole text on disk
    // before the server starts and reads it.
    fs::create_directories(folder);
    std::ofstream(folder / "config.json") << R"({"GameConfigs": {"canRedeem": true}})";
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Installation game(Host(server.port), server.Key());
    ASSERT_TRUE(game.Login());
    int raised = 0;
    game.Local().OnCanRedeemValueChange.Add([&](bool value) {
        EXPECT_TRUE(value);
        ++raised;
    });
    EXPECT_TRUE(LocalUserData::GetIsOrganic());
    // The second fetch brings the same value again and must not raise the event a second time.
    for (int i = 0; i < 2; ++i) {
        bool fetched = false;
        game.Users().FetchGameConfig([&] { fetched = true; });
        ASSERT_TRUE(game.PumpUntil([&] { return fetched; }));
    }
    // The default is 1, so a 0 can only come from a stored value.
    EXPECT_EQ(Storage::Instance().GetInt("OrganicInstall", 1), 0);
    EXPECT_TRUE(LocalUserData::CanRedeem());
    EXPECT_EQ(raised, 1);
}

TEST_F(ClientTest, ANameAndHeadChangeReachTheServer) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0);
    {
        Installation game(Host(server.port), server.Key());
        ASSERT_TRUE(game.Login());
        int changes = 0;
        game.Users().OnUserNameChange.Add([&] { ++changes; });
        // Each update sends both fields, so the second waits for the first to land.
        game.Users().SetUpdateUserName("Ada");
        ASSERT_TRUE(game.Settle());
        game.Users().SetUpdateHeadIcon(4);
        ASSERT_TRUE(game.Settle());
        // The head icon update sends the name along too, but an unchanged name must not raise the
        // event.
        EXPECT_EQ(changes, 1);
    }
    Installation fresh(Host(server.port), server.Key());
    ASSERT_TRUE(fresh.Login());
    EXPECT_EQ(fresh.Local().User.username, "Ada");
    // The server keeps the head number as text in avatar_url; the login turns it back into the
    // number 4.
    EXPECT_EQ(fresh.Local().User.avatar_url, "4");
    EXPECT_EQ(fresh.Local().PlayerHeadID.Value(), 4);
}
}  // namespace

namespace {

// The push token the server holds for a user, read from its database file.
std::string StoredPushToken(const fs::path& db, int userId) {
    // Opened read-only, because the server still has the file in use. A failed open, a failed
    // query and a missing row all give an empty string.
    sqlite3* handle = nullptr;
    std::string token;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT push_token FROM accounts WHERE user_id = ?1", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(st, 1, userId);
            if (sqlite3_step(st) == SQLITE_ROW)
                token = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        // Finalizing a null statement does nothing, so this also serves when the prepare failed.
        // It must come before the close, and after the text was copied, because the statement owns
        // that text.
        sqlite3_finalize(st);
    }
    // SQLite wants the handle closed even when opening it failed.
    sqlite3_close(handle);
    return token;
}

TEST_F(ClientTest, RemoteValuesComeFromTheServersFileAndTheTokenFollowsTheLogin) {
    fs::create_directories(folder);
    std::ofstream(folder / "config.json")
        << R"({"RemoteConfig": {"free_coin_duration": 600, "is_open_ios_check": false}})";
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Installation game(Host(server.port), server.Key());
    // The defaults go in first, and the server's values are then laid over them key by key.
    FirebaseManager::Init(SDKManager::firebaseRemoteConfigDefaults());
    game.world.Step();  // the dependency check answers: messaging and the fetch start
    ASSERT_TRUE(game.PumpUntil([] { return FirebaseRemoteConfigManager::IsInit; }));
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 600);
    EXPECT_FALSE(FirebaseRemoteConfigManager::GetValue<bool>("is_open_ios_check"));
    // This key is not in the server's file, so the 2 comes from the defaults.
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("count_ads_restart_game"), 2);
    EXPECT_EQ(platform::FirebaseMessaging::Topics(), std::vector<std::string>{"daily"});

    // The token came before the login; it goes to the server once logged in.
    game.world.Step();
    ASSERT_TRUE(game.Login());
    // The push token travels in a request of its own after the login, so the database is read only
    // once nothing is in flight.
    ASSERT_TRUE(game.Settle());
    const std::string token = StoredPushToken(folder / "accounts.db", game.Local().User.user_id);
    EXPECT_EQ(token.size(), 40u);
    EXPECT_FALSE(game.world.Logged(engine::LogType::Log, token)) << "the token is never logged";
    // Messaging state is static and would otherwise carry over into later tests.
    platform::FirebaseMessaging::Reset();
}

TEST_F(ClientTest, ABadRemoteConfigurationIsRefusedByTheServerNamingTheKey) {
    fs::create_directories(folder);
    // In turn: a list where an object belongs, a key with characters that are not accepted, an
    // object as a value, and null as a value.
    const struct {
        const char* text;
        const char* named;
    } bad[] = {{R"({"RemoteConfig": [1]})", "RemoteConfig"},
               {R"({"RemoteConfig": {"Bad-Key": 1}})", "Bad-Key"},
               {R"({"RemoteConfig": {"free_coin_duration": {"a": 1}}})", "free_coin_duration"},
               {R"({"RemoteConfig": {"free_coin_duration": null}})", "free_coin_duration"}};
    for (const auto& b : bad) {
        std::ofstream(folder / "bad.json") << b.text;
        // The server has to stop by itself with code 2 and name the offending key, so that whoever
        // edits the file can find it.
        const ProgramRun run = RunProgram(
            LINEHOLDS_SERVER_BINARY, "--listen 127.0.0.1:0 --db " + (folder / "x.db").string() +
                                         " --key-file " + (folder / "aes.key").string() +
                                         " --config " + (folder / "bad.json").string());
        EXPECT_EQ(run.exitCode, 2) << b.text;
        EXPECT_NE(run.out.find(b.named), std::string::npos) << run.out;
    }
}

TEST_F(ClientTest, WithoutRemoteValuesOnTheServerTheDefaultsStayWithOneLine) {
    LocalServer server(folder);
    ASSERT_GT(server.port, 0) << server.Log();
    Installation game(Host(server.port), server.Key());
    // 900 is neither the default of 1800 nor a value in the server's file, so reading it at the
    // end proves that the refused answer left the earlier values alone.
    ASSERT_TRUE(FirebaseRemoteConfigManager::Activate(R"({"free_coin_duration": 900})", "test"));
    // The defaults and the flag below are set by hand instead of through FirebaseManager::Init,
    // which would start a fetch of its own.
    FirebaseRemoteConfigManager::defaulutInfo = SDKManager::firebaseRemoteConfigDefaults();
    // An old server's answer: the path is there, the values are not.
    EXPECT_FALSE(FirebaseRemoteConfigManager::Activate("null", "the server"));
    EXPECT_TRUE(game.world.Logged(engine::LogType::Warning, "the server: none is served"));
    FirebaseManager::FirebaseInitialized = true;
    EXPECT_EQ(FirebaseRemoteConfigManager::GetValue<std::int64_t>("free_coin_duration"), 900);
    // A fresh server's file holds the game's defaults.
    const nlohmann::json config = nlohmann::json::parse(ReadFile(folder / "config.json"));
    EXPECT_EQ(config["RemoteConfig"]["free_coin_duration"], 1800);
}

}  // namespace

namespace {

// The account server in this process on a fake clock of its own, allowing one request at
// once and one a second: the client's waits are stepped on the game's fake clock.
class BusyServerTest : public ClientTest {
protected:
    // The port is bound here, before the thread starts, so it is known to the test and connections
    // can already queue. Listen blocks until Stop is called, hence the thread.
    void SetUp() override {
        ClientTest::SetUp();
        fs::create_directories(folder);
        ServerConfig config = DefaultServerConfig();
        // 60 a minute gives back one request each second, and a burst of 1 means that no more than
        // one can be saved up.
        config.requestsPerMinute = 60;
        config.requestBurst = 1;
        store = OpenAccountStore((folder / "accounts.db").string(), 2);
        server = std::make_unique<AccountServer>(*store, Key, config, 2, serverClock);
        port = server->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->Listen(); });
    }
    void TearDown() override {
        // The thread does not exist if SetUp stopped early, for example when no port could be
        // bound.
        if (thread.joinable()) {
            server->Stop();
            thread.join();
        }
        // The server works on the store by reference, so it goes first; both are gone before the
        // folder with the database is removed.
        server.reset();
        store.reset();
        ClientTest::TearDown();
    }
    // A configuration fetch; `answered` and `failed` tell how it ended.
    void Fetch() {
        // The flags are not reset here, so a test can follow only one Fetch with them.
        NetworkManager::Instance()->Get("game/config2",
                                        [this](bool hasError, const std::optional<std::string>&) {
                                            answered = true;
                                            failed = hasError;
                                        });
    }
    // Pumps the network (at least once, which starts what has come due) until nothing is
    // on the wire: only waits, if any, are left.
    static void PumpIdle(Installation& game) {
        NetworkManager::Instance()->Pump(25);
        game.PumpUntil([] {
            auto* n = NetworkManager::Instance();
            // InFlight includes the requests that wait for a retry. With 1 in flight and 1 waiting
            // nothing is on the wire; with 1 and 0 a request is still travelling.
            return n->InFlight() == n->WaitingRetries();
        });
    }

    static constexpr const char* Key = "0123456789abcdefghijABCDEFGHIJ!?";
    // Separate from the game's clock, so a test can let the server's limit recover without ending
    // the client's wait, or the other way round.
    engine::FakeClock serverClock;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountServer> server;
    std::thread thread;
    int port = 0;
    bool answered = false;
    bool failed = false;
};

TEST_F(BusyServerTest, A429IsTriedAgainAfterTheServersRetryAfter) {
    Installation game(Host(port), Key);
    ASSERT_TRUE(game.Login());
    ASSERT_TRUE(game.Local().User.IsFetchFormService) << "the login took the one request";
    Fetch();
    PumpIdle(game);
    EXPECT_FALSE(answered) << "refused, and waiting rather than given up";
    EXPECT_EQ(NetworkManager::Instance()->WaitingRetries(), 1u);
    EXPECT_TRUE(game.world.Logged(engine::LogType::Warning, "trying again in 1 s"));
    // A refusal that will be tried again is only a warning; the error line is kept for giving up.
    EXPECT_FALSE(game.world.Logged(engine::LogType::Error, "NetWork"));

    // The server could serve again from now on, so whatever still holds the request back is the
    // client's own wait. 0.9 s is too early, and the further 0.1 s completes the second.
    serverClock.Advance(1);
    game.world.clock().Advance(0.9);
    PumpIdle(game);
    EXPECT_FALSE(answered) << "not before the second the server asked for";
    game.world.clock().Advance(0.1);
    ASSERT_TRUE(game.PumpUntil([&] { return answered; }));
    EXPECT_FALSE(failed) << "served once the wait was over";
    EXPECT_EQ(NetworkManager::Instance()->InFlight(), 0u);
}

TEST_F(BusyServerTest, AServerThatStaysBusyEndsTheRequestAfterTheLastRetry) {
    Installation game(Host(port), Key);
    ASSERT_TRUE(game.Login());
    Fetch();
    // The server's clock stands still: every try is refused.
    for (int i = 0; i < NetworkManager::MaxRetries; ++i) {
        PumpIdle(game);
        ASSERT_FALSE(answered) << "retry " << i;
        game.world.clock().Advance(1);
    }
    ASSERT_TRUE(game.PumpUntil([&] { return answered; }));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(game.world.Logged(engine::LogType::Error, "NetWork error"));
    EXPECT_EQ(NetworkManager::Instance()->InFlight(), 0u);
}

TEST_F(BusyServerTest, GivingUpEndsAWaitingLoginOffline) {
    Installation game(Host(port), Key);
    Fetch();  // takes the one request
    ASSERT_TRUE(game.PumpUntil([&] { return answered; }));
    bool finished = false;
    game.Users().GuestLogin([&] { finished = true; });
    PumpIdle(game);
    ASSERT_FALSE(finished);
    ASSERT_EQ(NetworkManager::Instance()->WaitingRetries(), 1u);
    // No clock is moved here: the waiting login ends as failed at once, and the offline user takes
    // over as it does without a server.
    NetworkManager::Instance()->GiveUpRetries();
    ASSERT_TRUE(game.PumpUntil([&] { return finished; }));
    EXPECT_EQ(game.Local().User.username, "MockupLoginName");
    EXPECT_EQ(NetworkManager::Instance()->InFlight(), 0u);
}

}  // namespace
