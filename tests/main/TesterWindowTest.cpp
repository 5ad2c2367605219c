// The tester tools in a real window on SDL's dummy video driver: what --tester draws over
// the game, and the flags that cannot work. The window's drivers keep a few blocks to the
// end of the process, so leaks are not looked for here.
#include <gtest/gtest.h>

#include <string>

#include "TestProcess.h"
#include "TestWorld.h"
#include "platform/PngFile.h"

namespace {

ProgramRun RunWindow(const std::string& args) {
    return RunProgram(LINEHOLDS_GAME_BINARY, args, ErrorOutput::Merged,
                      "env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy "
                      "SDL_AUDIODRIVER=dummy ");
}

// Share of the pixels of the rows from y0 to y1 that differ clearly between two pictures.
double Changed(const engine::PaintCanvas& a, const engine::PaintCanvas& b, int y0, int y1) {
    int changed = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < a.Width(); ++x, ++all) {
            const engine::Color p = a.ColorAt(x, y), q = b.ColorAt(x, y);
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.25f;
        }
    }
    return static_cast<double>(changed) / all;
}

TEST(TesterWindowTest, TheConsolesAreDrawnOverTheGameInTheWindow) {
    TempDir dir;
    struct Shot {
        std::string flags, file;
    } shots[] = {{"", "plain.png"},
                 {"--tester --tester-open log", "log.png"},
                 {"--tester --tester-open Level", "level.png"}};
    std::vector<engine::PaintCanvas> pictures;
    for (const Shot& s : shots) {
        const std::string file = dir.Path() + "/" + s.file;
        ProgramRun r = RunWindow("--save " + dir.Path() + "/save-" + s.file + " --nosound " +
                                 s.flags + " --screenshot-at 1.5 " + file);
        ASSERT_EQ(r.exitCode, 0) << s.flags << "\n" << r.out;
        auto picture = platform::LoadPng(file);
        ASSERT_TRUE(picture) << s.flags << "\n" << r.out;
        pictures.push_back(std::move(*picture));
    }
    // The windows cover most of the game below the top row; each console its own way.
    EXPECT_GT(Changed(pictures[0], pictures[1], 200, 700), 0.5) << "the log console";
    EXPECT_GT(Changed(pictures[0], pictures[2], 200, 400), 0.5) << "the debug console";
    EXPECT_GT(Changed(pictures[1], pictures[2], 200, 700), 0.2) << "two different windows";
}

TEST(TesterWindowTest, FlagsItCannotServeExitWithTwo) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {{"--tester --tester-open Shop", "--tester-open wants log, Player"},
                 {"--tester-open log", "--tester-open needs --tester"},
                 {"--headless --tester --level 1", "no headless form"}};
    for (auto& c : cases) {
        ProgramRun r = RunWindow(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
