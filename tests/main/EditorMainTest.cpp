// The editor through the program: it opens on a level, takes its picture and writes
// nothing on its own; its flags are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestProcess.h"
#include "TestWorld.h"
#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

// No window system here: SDL draws off screen in software.
const char* const Offscreen =
    "env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
    "SDL_AUDIODRIVER=dummy ";

// The test compares the level file with this text byte for byte, so a save by the editor that only
// reformats the JSON would show as a difference.
const char* const Level3 =
    R"({"levelID": 3, "levelActorDatas": [{"actorID": 1, "actorType": 0, "actorGroupType": 1, )"
    R"("level": 10, "actorPos": [0, -2, 0]}]})";

TEST(EditorMainTest, OpensOnALevelTakesThePictureAndWritesNothing) {
    TempDir dir;
    const fs::path levels = fs::path(dir.Path()) / "levels";
    const fs::path home = fs::path(dir.Path()) / "home";
    fs::create_directories(levels);
    fs::create_directories(home);
    std::ofstream(levels / "3.json") << Level3;
    const fs::path shot = fs::path(dir.Path()) / "shot.png";
    const ProgramRun run = RunProgram(
        LINEHOLDS_GAME_BINARY,
        "--editor --nosound --levels " + levels.string() + " --level 3 --screenshot-at 0.2 " +
            shot.string(),
        ErrorOutput::Merged,
        std::string(Offscreen) + "HOME=" + home.string() + " XDG_DATA_HOME=" + home.string() + " ");
    // This comes before the exit code check, so a machine where the program finds no display skips
    // the test and does not fail it.
    if (run.out.find("no display") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Editor loaded level 3"), std::string::npos) << run.out;
    EXPECT_GT(fs::file_size(shot), 1000u);
    // HOME and XDG_DATA_HOME both point at this folder, so a save or settings file written to the
    // user's usual places would land here.
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_EQ(engine::ReadWholeFile(levels / "3.json").value_or(""), Level3);
    // The single entry is 3.json itself; a backup or temporary file left beside it would make the
    // distance 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(levels), fs::directory_iterator()), 1);
}

TEST(EditorMainTest, BadEditorFlagsSayWhatIsWrong) {
    TempDir dir;
    const struct {
        std::string args;
        const char* mentions;
    } cases[] = {
        {"--editor --headless", "does not run --headless"},
        {"--levels " + dir.Path(), "--levels is for the editor"},
        {"--editor --nosound --levels " + dir.Path() + "/none", "not a folder of levels"},
        {"--editor --nosound --levels " + dir.Path() + " --level 101", "from 1 to 100"},
    };
    // Exit code 2 marks a refused command line. The level 101 case names a folder that exists, so
    // the complaint is about the number and not about the folder.
    for (const auto& c : cases) {
        const ProgramRun r =
            RunProgram(LINEHOLDS_GAME_BINARY, c.args, ErrorOutput::Merged, Offscreen);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
