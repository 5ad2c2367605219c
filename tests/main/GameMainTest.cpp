#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BuildInfo.h"
#include "TestWorld.h"
#include "platform/PngFile.h"

namespace {

struct RunResult {
    int exitCode;
    std::string out;
};

RunResult RunGame(const std::string& args, const std::string& prefix = "") {
    std::string cmd = prefix + std::string(LINEHOLDS_GAME_BINARY) + " " + args + " 2>&1";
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

TEST(GameMainTest, HeadlessScreenshotsAreTakenAtBattleTimes) {
    TempDir dir;
    const std::string a = dir.Path() + "/a.png", b = dir.Path() + "/b.png";
    RunResult r = RunGame("--headless --level 1 --autoplay --max-seconds 3 --window 270x480 --screenshot-at 0.5 " + a +
                          " --screenshot-at 2 " + b);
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

    RunResult late = RunGame("--headless --level 1 --max-seconds 1 --screenshot-at 5 " + dir.Path() + "/c.png");
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.out.find("no screenshot at 5.000 s"), std::string::npos) << late.out;
}

TEST(GameMainTest, PlayWithoutADisplaySaysSoInOneLine) {
    TempDir save;
    RunResult r = RunGame("--save " + save.Path() + " --nosound", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// Share of the strip under the top row that is the notice's dark red.
double NoticeRed(const engine::PaintCanvas& shot) {
    int red = 0, all = 0;
    for (int y = 80; y < 108; ++y) {
        for (int x = 20; x < 520; ++x, ++all) {
            const engine::Color c = shot.ColorAt(x, y);
            red += c.r > c.g + 0.2f && c.r > c.b + 0.2f;
        }
    }
    return static_cast<double>(red) / all;
}

// Copies the game's assets to a folder of the test's own, to break one on purpose.
std::string AssetsCopy(const TempDir& dir) {
    const std::string copy = dir.Path() + "/assets";
    std::filesystem::copy(LINEHOLDS_SOURCE_ASSETS, copy, std::filesystem::copy_options::recursive);
    return copy;
}

TEST(GameMainTest, ALanguageWhoseFontIsMissingSaysSoOnScreen) {
    TempDir dir;
    const std::string assets = AssetsCopy(dir);
    {
        std::ifstream in(assets + "/LocalizationConfig.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string asked = "wqy-microhei, NotoSansCJK-Regular";
        for (std::size_t at; (at = text.find(asked)) != std::string::npos;) text.replace(at, asked.size(), "NoSuchCjkFont");
        std::ofstream(assets + "/LocalizationConfig.json", std::ios::trunc) << text;
    }
    const std::string shot = dir.Path() + "/jp.png", fine = dir.Path() + "/en.png";
    RunResult r = RunGame("--headless --data " + assets + " --level 2 --language jp --max-seconds 2 --screenshot-at 1 " + shot);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"notices\": [\n    \"Texts in jp need the font NoSuchCjkFont\""), std::string::npos) << r.out;
    auto picture = platform::LoadPng(shot);
    ASSERT_TRUE(picture) << r.out;
    EXPECT_GT(NoticeRed(*picture), 0.8) << "the notice is drawn under the top row";

    RunResult english = RunGame("--headless --data " + assets + " --level 2 --language en --max-seconds 2 --screenshot-at 1 " + fine);
    EXPECT_EQ(english.out.find("\"notices\""), std::string::npos) << english.out;
    auto plain = platform::LoadPng(fine);
    ASSERT_TRUE(plain) << english.out;
    EXPECT_LT(NoticeRed(*plain), 0.05) << "no notice when the language's font is there";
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
        {"--headless --level 1 --screenshot-at 1 " + dir.Path() + "/x.png --font " + dir.Path() + "/none.ttf", 1,
         "fonts-dejavu-core"},
        {"--help", 0, "--fullscreen"},
    };
    for (const Case& c : cases) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
    }
    RunResult help = RunGame("--help");
    for (const char* flag : {"--window", "--nosound", "--font", "--screenshot-at", "--version"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

}  // namespace
