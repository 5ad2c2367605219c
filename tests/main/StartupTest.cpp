// The game's start as a player's install sees it, through the program: the loading
// scene before the battle, all three analytics stand-ins, attribution from a file or
// a flag and the deferred link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestProcess.h"
#include "TestWorld.h"

namespace {

namespace fs = std::filesystem;

ProgramRun RunGame(const std::string& args) {
    return RunProgram(LINEHOLDS_GAME_BINARY, args, ErrorOutput::Merged);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StartupTest, AHeadlessBattleReachesAllThreeAnalyticsServicesThroughTheLoadingScene) {
    TempDir save;
    const ProgramRun run =
        RunGame("--headless --level 2 --autoplay --seed 1 --save " + save.Path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("InitSDK..."), std::string::npos) << run.out;
    for (const char* file :
         {"firebase_analytics.jsonl", "facebook_app_events.jsonl", "appsflyer_events.jsonl"}) {
        const std::string events = ReadAll(fs::path(save.Path()) / file);
        SCOPED_TRACE(file);
        EXPECT_NE(events.find("\"GameFlow_LoadingCompleted\""), std::string::npos) << events;
        EXPECT_NE(events.find("\"GameFlow_EnterGame\""), std::string::npos) << events;
        EXPECT_NE(events.find("{\"stageId\":\"00002\"}"), std::string::npos) << events;
        EXPECT_LT(events.find("GameFlow_EnterGame"), events.find("\"00002\"")) << events;
    }
}

TEST(StartupTest, TheInstallKindComesFromAFileOrAFlagAndABadFilePlaysOrganic) {
    TempDir dir;
    const fs::path good = fs::path(dir.Path()) / "invite.json";
    std::ofstream(good) << R"({"af_status":"Non-organic","media_source":"af_app_invites",)"
                        << R"("referrerUID":"42"})";
    const fs::path bad = fs::path(dir.Path()) / "bad.json";
    std::ofstream(bad) << R"({"af_status":"maybe"})";
    struct Case {
        std::string flags;
        const char* expected;
        bool oneLine;
    } cases[] = {
        {"", "ret:True,info:,IsOrganicInstall:True", false},
        {"--conversion-data " + good.string(), "ret:False,info:42,IsOrganicInstall:True", false},
        {"--install-source unityads_int", "ret:False,info:,IsOrganicInstall:True", false},
        {"--conversion-data " + bad.string(), "ret:True,info:,IsOrganicInstall:True", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const ProgramRun run =
            RunGame("--headless --level 2 --max-seconds 3 --skip-loading-wait " + c.flags);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(run.out.find("AppsFlyerConversionDataCallBack " + std::string(c.expected)),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("playing an organic install") != std::string::npos, c.oneLine)
            << run.out;
    }
}

TEST(StartupTest, TheDeferredLinkIsReportedAndBadFlagsAreRefused) {
    const ProgramRun run = RunGame(
        "--headless --level 2 --max-seconds 1 --skip-loading-wait --deep-link "
        "lineholds://level/12");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("HandleResult Success"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lineholds://level/12"), std::string::npos) << run.out;
    for (const char* flags :
         {"--deep-link nolink", "--deep-link \"a://b c\"", "--install-source \"bad source\"",
          "--install-source x --conversion-data y.json"}) {
        const ProgramRun refused = RunGame(std::string("--headless ") + flags);
        EXPECT_EQ(refused.exitCode, 2) << flags << "\n" << refused.out;
    }
}

}  // namespace
