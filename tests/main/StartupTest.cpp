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

// Runs the game binary as a separate process and judges it by its exit code, its output, its log
// and the event files it leaves. Nothing is shared with the game in memory: flags and prepared
// files go in, text comes out. Runs whose log matters go through a helper that adds a log file and
// reads it once the program has ended. The tests cover a battle reached through the loading scene,
// the sources of the install kind, the deferred link, refused flags and a quiet standard error.
ProgramRun RunGame(const std::string& args) {
    return RunProgram(LINEHOLDS_GAME_BINARY, args, ErrorOutput::Merged);
}

// A file that cannot be opened gives an empty string, so a missing event file fails the searches
// that follow instead of throwing.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run's log, kept in --log-file: the services' lines go there, not to standard error.
struct LoggedRun {
    ProgramRun run;
    std::string log;
};
LoggedRun RunGameLogged(const std::string& args) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "game.log";
    // The program has finished by the time this line is done, so the log read next is complete. It
    // is copied into the result because the folder belongs to this call.
    LoggedRun r{RunGame(args + " --log-file " + file.string()), ""};
    r.log = ReadAll(file);
    return r;
}

TEST(StartupTest, AHeadlessBattleReachesAllThreeAnalyticsServicesThroughTheLoadingScene) {
    TempDir save;
    const auto [run, log] =
        RunGameLogged("--headless --level 2 --autoplay --seed 1 --save " + save.Path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(log.find("[Log] Veyloft: InitSDK..."), std::string::npos) << log;
    for (const char* file :
         {"firebase_analytics.jsonl", "facebook_app_events.jsonl", "appsflyer_events.jsonl"}) {
        const std::string events = ReadAll(fs::path(save.Path()) / file);
        SCOPED_TRACE(file);
        EXPECT_NE(events.find("\"GameFlow_LoadingCompleted\""), std::string::npos) << events;
        EXPECT_NE(events.find("\"GameFlow_EnterGame\""), std::string::npos) << events;
        // The stage id is written with five digits, so --level 2 appears as 00002.
        EXPECT_NE(events.find("{\"stageId\":\"00002\"}"), std::string::npos) << events;
        // Compares places in the file: entering the game must be written before the first mention
        // of the stage. A text that is not found gives the largest position, so this relies on the
        // searches above having succeeded.
        EXPECT_LT(events.find("GameFlow_EnterGame"), events.find("\"00002\"")) << events;
    }
}

TEST(StartupTest, TheInstallKindComesFromAFileOrAFlagAndABadFilePlaysOrganic) {
    TempDir dir;
    const fs::path good = fs::path(dir.Path()) / "invite.json";
    // The unnamed stream closes at the end of the statement, so the whole file is on disk before
    // the game reads it. The two pieces join into one JSON object.
    std::ofstream(good) << R"({"af_status":"Non-organic","media_source":"af_app_invites",)"
                        << R"("referrerUID":"42"})";
    const fs::path bad = fs::path(dir.Path()) / "bad.json";
    std::ofstream(bad) << R"({"af_status":"maybe"})";
    // Each row pairs flags with the callback text expected in the log and says whether the output
    // must mention falling back to an organic install. The referrerUID of 42 in the good file
    // comes back as info:42, while the bad file gives the same text as no flags at all.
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
        const auto [run, log] =
            RunGameLogged("--headless --level 2 --max-seconds 3 --skip-loading-wait " + c.flags);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(log.find("AppsFlyerConversionDataCallBack " + std::string(c.expected)),
                  std::string::npos)
            << log;
        // Compares two truth values, so the message must appear for the bad file and must be
        // absent for the other rows.
        EXPECT_EQ(run.out.find("playing an organic install") != std::string::npos, c.oneLine)
            << run.out;
    }
}

TEST(StartupTest, TheDeferredLinkIsReportedAndBadFlagsAreRefused) {
    const auto [run, log] = RunGameLogged(
        "--headless --level 2 --max-seconds 1 --skip-loading-wait --deep-link "
        "lineholds://level/12");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(log.find("HandleResult Success"), std::string::npos) << log;
    EXPECT_NE(log.find("lineholds://level/12"), std::string::npos) << log;
    // The rows try a link without a scheme, values containing a space, and both install flags
    // together. The inner quotes keep a spaced value in one argument.
    for (const char* flags :
         {"--deep-link nolink", "--deep-link \"a://b c\"", "--install-source \"bad source\"",
          "--install-source x --conversion-data y.json"}) {
        const ProgramRun refused = RunGame(std::string("--headless ") + flags);
        EXPECT_EQ(refused.exitCode, 2) << flags << "\n" << refused.out;
    }
}

// Standard error of a plain headless run holds only what needs attention; the log file
// holds every line, and one that cannot be written stops the run before it plays.
TEST(StartupTest, AHeadlessRunsStandardErrorCarriesNoServiceChatter) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "game.log";
    // Captures standard error alone, unlike RunGame, which merges it with standard output;
    // otherwise the battle's report would break the check for emptiness.
    const ProgramRun err = RunProgram(LINEHOLDS_GAME_BINARY,
                                      "--headless --level 1 --autoplay --log-file " + file.string(),
                                      ErrorOutput::Only);
    ASSERT_EQ(err.exitCode, 0) << err.out;
    EXPECT_EQ(err.out, "") << "a battle that goes well says nothing on standard error";
    const std::string log = ReadAll(file);
    // The newline added in the search means each text must end its line, with nothing after it.
    for (const char* line : {"[Log] [MaxSdk] initialized", "[Log] Veyloft: GuestLogin completed",
                             "[Log] Closing: kept the win's level and coins"})
        EXPECT_NE(log.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("<color"), std::string::npos) << "plain text, as the window echoes it";

    // The folders no/such are never made, so the log file cannot be created there.
    const ProgramRun bad =
        RunGame("--headless --level 1 --log-file " + dir.Path() + "/no/such/x.log");
    EXPECT_EQ(bad.exitCode, 2) << bad.out;
    EXPECT_NE(bad.out.find("game: --log-file " + dir.Path() + "/no/such/x.log: cannot write"),
              std::string::npos)
        << bad.out;
    EXPECT_EQ(bad.out.find("\"result\""), std::string::npos) << "no battle is played";
}

}  // namespace
