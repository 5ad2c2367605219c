#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TestWorld.h"

namespace {

struct RunResult {
    int exitCode;
    std::string out;
};

RunResult RunGame(const std::string& args) {
    std::string cmd = std::string(LINEHOLDS_GAME_BINARY) + " " + args + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(GameMainTest, HeadlessWinIsSavedAndTheNextRunPlaysTheNextLevel) {
    TempDir save;
    RunResult r = RunGame("--headless --level 1 --autoplay --save " + save.Path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"result\": \"won\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"levelID\": 2"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(save.Path()) / "settings.db"));
    RunResult next = RunGame("--headless --autoplay --save " + save.Path());
    EXPECT_NE(next.out.find("\"levelID\": 3"), std::string::npos) << next.out;
}

TEST(GameMainTest, BadFlagsAndMissingDataFolderExitWithTwo) {
    TempDir save;
    RunResult missing = RunGame("--headless --data /nonexistent/assets --save " + save.Path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.out.find("/nonexistent/assets"), std::string::npos);
    EXPECT_NE(missing.out.find("--data"), std::string::npos);
    EXPECT_EQ(RunGame("--no-such-flag").exitCode, 2);
    RunResult version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("Lineholds"), std::string::npos);
}

}  // namespace
