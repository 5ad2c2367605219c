/*
 * Runs the game binary headless as a child process and judges it by its exit code and printed
 * text, first against a real server, then without one, then with flags it must refuse. The fixture
 * names a scratch folder for the key files, the server's files and the game's save. Play adds the
 * flags under test to a one-second battle.
 */
#include <gtest/gtest.h>

#include "LocalServer.h"
#include "TestProcess.h"

namespace {

class GameAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep test runs that overlap out of each other's files.
        folder = fs::temp_directory_path() /
                 ("lineholds-game-" + std::to_string(getpid()) + "-" + info->name());
        // Process ids come round again, and an old save here would change which account the game
        // returns to. The folder is not created, so a test that writes into it first has to make
        // it.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    ProgramRun Play(const std::string& flags) {
        return RunProgram(LINEHOLDS_GAME_BINARY, "--headless --level 1 --max-seconds 1 " + flags,
                          ErrorOutput::Only);
    }
    fs::path folder;
};

// The headless game logs in before its battle: the first run makes the account and
// stores its token, a later run of the same save comes back to the same account.
TEST_F(GameAccountTest, HeadlessRunsLogInAndKeepTheirAccount) {
    LocalServer server(folder / "server");
    ASSERT_GT(server.port, 0) << server.Log();
    // The server was given this same key path in an empty folder, so the file the game reads is
    // the one the server process wrote.
    const std::string flags = "--server http://127.0.0.1:" + std::to_string(server.port) +
                              " --server-key-file " + (folder / "server" / "aes.key").string() +
                              " --save " + (folder / "save").string();
    const ProgramRun first = Play(flags);
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("game: logged in as Guest1 (user 1)"), std::string::npos) << first.out;
    // The same --save must lead back to user 1; a second account in this database would have
    // another number.
    const ProgramRun second = Play(flags);
    EXPECT_NE(second.out.find("game: logged in as Guest1 (user 1)"), std::string::npos)
        << second.out;
    // Neither the token nor the key shows in what the game prints.
    EXPECT_EQ(second.out.find(server.Key()), std::string::npos);
    EXPECT_EQ(server.Log().find("authorization"), std::string::npos);
}

TEST_F(GameAccountTest, WithoutAnAnsweringServerPlayGoesOnOffline) {
    fs::create_directories(folder);
    // 32 characters and a newline, so this case gets past the key check and fails only at
    // connecting.
    std::ofstream(folder / "aes.key") << "0123456789abcdefghijABCDEFGHIJ!?\n";
    const std::string key = " --server-key-file " + (folder / "aes.key").string();
    const struct {
        const char* what;
        std::string flags;
    } cases[] = {{"offline", "--offline"}, {"unreachable", "--server http://127.0.0.1:1/" + key}};
    for (const auto& c : cases) {
        const ProgramRun run = Play(c.flags);
        EXPECT_EQ(run.exitCode, 0) << c.what << run.out;
        EXPECT_NE(run.out.find("game: playing offline as MockupLoginName"), std::string::npos)
            << run.out;
    }
    // Play keeps only the error stream, so the report on standard output needs a run of its own.
    const ProgramRun report =
        RunProgram(LINEHOLDS_GAME_BINARY, "--headless --level 1 --max-seconds 1 --offline",
                   ErrorOutput::Dropped);
    EXPECT_NE(report.out.find("\"result\""), std::string::npos)
        << "the battle's report is still written";
}

TEST_F(GameAccountTest, BadServerFlagsAreNamed) {
    fs::create_directories(folder);
    std::ofstream(folder / "short.key") << "short\n";
    const struct {
        std::string flags;
        const char* says;
    } cases[] = {
        {"--server ftp://host/ --server-key-file x", "--server"},
        {"--server http://127.0.0.1:1/", "--server-key-file"},
        {"--server http://127.0.0.1:1/ --offline --server-key-file x", "--offline"},
        {"--server http://127.0.0.1:1/ --server-key-file " + (folder / "missing").string(),
         "cannot read"},
        {"--server http://127.0.0.1:1/ --server-key-file " + (folder / "short.key").string(),
         "32"}};
    // Exit code 2 sets a refused command line apart from a game that ran, and the message must
    // name the flag or the cause. "short" has 5 characters, so its message has to mention 32.
    for (const auto& c : cases) {
        const ProgramRun run = Play(c.flags);
        EXPECT_EQ(run.exitCode, 2) << c.flags << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
}
}  // namespace
