#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "TestProcess.h"
#include "TestWorld.h"
#include "engine/LogSink.h"
#include "engine/SettingsStore.h"
#include "platform/PngFile.h"

namespace {

ProgramRun RunGame(const std::string& args, const std::string& prefix = "") {
    return RunProgram(LINEHOLDS_GAME_BINARY, args, ErrorOutput::Merged, prefix);
}

TEST(GameMainTest, HeadlessWinIsSavedAndTheNextRunPlaysTheNextLevel) {
    TempDir save;
    ProgramRun r = RunGame("--headless --level 1 --autoplay --save " + save.Path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"result\": \"won\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"levelID\": 2"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(save.Path()) / "settings.db"));
    ProgramRun next = RunGame("--headless --autoplay --save " + save.Path());
    EXPECT_NE(next.out.find("\"levelID\": 3"), std::string::npos) << next.out;
}

TEST(GameMainTest, RemoteSwitchesGivenOnTheCommandLineAreKeptWithTheSave) {
    TempDir save;
    ProgramRun r =
        RunGame("--headless --level 1 --max-seconds 0.1 --save " + save.Path() +
                " --remote-config free_coin_duration=90.7 --remote-config is_open_ios_check=false");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ProgramRun later = RunGame("--headless --level 1 --max-seconds 0.1 --save " + save.Path());
    ASSERT_EQ(later.exitCode, 0) << later.out;
    engine::LogSink log;
    auto store = engine::SqliteSettingsStore::Open(
        std::filesystem::path(save.Path()) / "settings.db", log, "test");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("PersistenceData_System.Int32_RemoteControlSystem_FreeCoinDuration"),
              90);
    EXPECT_EQ(store->GetInt("PersistenceData_System.Boolean_RemoteControlSystem_IsOpenIOSCheck"),
              0);

    const std::pair<const char*, const char*> bad[] = {
        {"free_coin_duration=-5", "--remote-config: free_coin_duration: -5.0 is out of range"},
        {"free_coin_duration=soon",
         "--remote-config: free_coin_duration: expected a number of seconds"},
        {"is_open_ios_check=yes", "--remote-config: is_open_ios_check: expected true or false"},
        {"level=3", "--remote-config: 'level' is not a remote switch"},
        {"=3", "expected KEY=VALUE"},
    };
    for (auto [arg, message] : bad) {
        ProgramRun refused = RunGame(std::string("--headless --level 1 --remote-config ") + arg);
        EXPECT_EQ(refused.exitCode, 2) << arg;
        EXPECT_NE(refused.out.find(message), std::string::npos) << refused.out;
    }
    EXPECT_NE(RunGame("--help").out.find("RemoteControlSystem_FreeCoinDuration"), std::string::npos)
        << "the key is named";
}

TEST(GameMainTest, BadFlagsAndMissingDataFolderExitWithTwo) {
    TempDir save;
    ProgramRun missing = RunGame("--headless --data /nonexistent/assets --save " + save.Path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.out.find("/nonexistent/assets"), std::string::npos);
    EXPECT_NE(missing.out.find("--data"), std::string::npos);
    EXPECT_EQ(RunGame("--no-such-flag").exitCode, 2);
    ProgramRun version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("Lineholds"), std::string::npos);
}

TEST(GameMainTest, HeadlessScreenshotsAreTakenAtBattleTimes) {
    TempDir dir;
    const std::string a = dir.Path() + "/a.png", b = dir.Path() + "/b.png";
    ProgramRun r = RunGame(
        "--headless --level 1 --autoplay --max-seconds 3 --window 270x480 --screenshot-at 0.5 " +
        a + " --screenshot-at 2 " + b);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    auto shot = platform::LoadPng(a);
    ASSERT_TRUE(shot) << r.out;
    EXPECT_EQ(shot->Width(), 270);
    EXPECT_EQ(shot->Height(), 480);
    EXPECT_TRUE(platform::LoadPng(b));
    // The player's camp stands at (0, -2.5): a quarter of the way up from the bottom.
    int blue = 0;
    for (int y = 320; y < 370; ++y) {
        for (int x = 115; x < 155; ++x) {
            const engine::Color c = shot->ColorAt(x, y);
            blue += c.b > c.r + 0.3f;
        }
    }
    EXPECT_GT(blue, 40);

    ProgramRun late =
        RunGame("--headless --level 1 --max-seconds 1 --screenshot-at 5 " + dir.Path() + "/c.png");
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.out.find("no screenshot at 5.000 s"), std::string::npos) << late.out;
}

TEST(GameMainTest, PlayWithoutADisplaySaysSoInOneLine) {
    TempDir save;
    ProgramRun r = RunGame("--save " + save.Path() + " --nosound",
                           "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

TEST(GameMainTest, BadWindowFontAndShotFlagsSayWhatIsWrong) {
    TempDir dir;
    struct Case {
        std::string args;
        int exitCode;
        const char* mentions;
    };
    const Case cases[] = {
        {"--headless --window 540", 2, "WIDTHxHEIGHT"},
        {"--headless --screenshot-at soon x.png", 2, "--screenshot-at"},
        {"--headless --level 1 --screenshot-at 1 " + dir.Path() + "/x.png --font " + dir.Path() +
             "/none.ttf",
         1, "fonts-dejavu-core"},
        {"--help", 0, "--fullscreen"},
    };
    for (const Case& c : cases) {
        ProgramRun r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
    }
    ProgramRun help = RunGame("--help");
    for (const char* flag : {"--window", "--nosound", "--font", "--screenshot-at", "--version"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

}  // namespace
