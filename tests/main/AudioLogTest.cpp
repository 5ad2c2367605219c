// The audio log of whole runs of the program: what a player would hear, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestProcess.h"
#include "TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct Heard {
    std::vector<std::string> names;  // "music battle theme play", "sound victory", ...
    std::vector<double> times;
};

Heard ReadAudioLog(const fs::path& file) {
    Heard h;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        h.times.push_back(j.at("time").get<double>());
        if (j.contains("music")) {
            h.names.push_back("music " + j["music"].get<std::string>() + " " +
                              j["action"].get<std::string>());
        } else if (j.contains("sound")) {
            h.names.push_back("sound " + j["sound"].get<std::string>());
        } else {
            h.names.push_back("haptic " + j.at("haptic").get<std::string>());
        }
    }
    return h;
}

std::vector<std::string> Without(const std::vector<std::string>& names,
                                 const std::vector<std::string>& dropped) {
    std::vector<std::string> kept;
    for (const auto& n : names)
        if (std::find(dropped.begin(), dropped.end(), n) == dropped.end()) kept.push_back(n);
    return kept;
}

// Level 7 with the bomb thrown by the script (its button taps), won by the bot, and the
// coins paid by pressing Next in the victory dialog and counted into the coin bar.
TEST(AudioLogTest, AScriptedWinOnLevelSevenIsHeardInOrder) {
    TempDir dir;
    const fs::path script = fs::path(dir.Path()) / "bomb.json";
    const fs::path log = fs::path(dir.Path()) / "audio.jsonl";
    // The last step taps for a chest that never flies: it keeps the run going while the
    // paid coins fly into the coin bar, where the coin sound plays.
    std::ofstream(script) << R"({"steps": [{"at": 16.0, "prop": 101},
                                           {"at": 28.5, "button": "NextButton"},
                                           {"at": 31.0, "chest": true}]})";
    const ProgramRun run = RunProgram(LINEHOLDS_GAME_BINARY,
                                      "--headless --level 7 --autoplay --seed 1 --script " +
                                          script.string() + " --audio-log " + log.string(),
                                      ErrorOutput::Dropped);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"coins\": 60"), std::string::npos) << run.out;

    const Heard heard = ReadAudioLog(log);
    ASSERT_FALSE(heard.names.empty());
    EXPECT_TRUE(std::is_sorted(heard.times.begin(), heard.times.end()));
    // Each laid line is a light pulse and the line sound together.
    const auto lines = std::count(heard.names.begin(), heard.names.end(), "sound click UI");
    EXPECT_GE(lines, 3);
    EXPECT_GE(std::count(heard.names.begin(), heard.names.end(), "haptic light"), 2 * lines);
    EXPECT_EQ(std::count(heard.names.begin(), heard.names.end(), "haptic medium"), 1)
        << "the bomb landing";
    const std::vector<std::string> story =
        Without(heard.names, {"sound click UI", "haptic light", "haptic medium",
                              "sound player level up", "sound lightning"});
    EXPECT_EQ(story,
              (std::vector<std::string>{
                  "music loading theme play", "music loading theme stop", "music battle theme play",
                  "sound bomb fire", "sound button tap", "sound bomb hit",
                  "music battle theme stop", "sound victory", "sound show dialog", "sound coin"}));
    // The first line is laid before the bomb is thrown.
    const auto firstLine = std::find(heard.names.begin(), heard.names.end(), "sound click UI");
    const auto bomb = std::find(heard.names.begin(), heard.names.end(), "sound bomb fire");
    EXPECT_LT(firstLine, bomb);
}

// A window with no audio system behind it: one line says so and the game plays on
// silently, still logging what would be heard. The window's drivers keep a few blocks to
// the end of the process (with or without sound), so leaks are not looked for here.
TEST(AudioLogTest, AWindowWithoutAnAudioDevicePlaysSilentlyAfterOneLine) {
    TempDir dir;
    const fs::path log = fs::path(dir.Path()) / "audio.jsonl";
    const fs::path shot = fs::path(dir.Path()) / "shot.png";
    const ProgramRun run = RunProgram(
        LINEHOLDS_GAME_BINARY,
        "--save " + dir.Path() + " --level 7 --screenshot-at 0 " + shot.string() + " --audio-log " +
            log.string(),
        ErrorOutput::Merged,
        "env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
        "SDL_AUDIODRIVER=nosuchdriver ");
    if (run.out.find("no display") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::size_t lines = 0;
    for (std::size_t at = run.out.find("Sound is off"); at != std::string::npos;
         at = run.out.find("Sound is off", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.out;
    const Heard heard = ReadAudioLog(log);
    ASSERT_FALSE(heard.names.empty());
    EXPECT_EQ(heard.names.front(), "music loading theme play");
}

TEST(AudioLogTest, ALogThatCannotBeWrittenStopsTheRunWithOneLine) {
    const ProgramRun run =
        RunProgram(LINEHOLDS_GAME_BINARY,
                   "--headless --level 1 --autoplay --audio-log /nonexistent/dir/audio.jsonl",
                   ErrorOutput::Only);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "game: cannot write the audio log to /nonexistent/dir/audio.jsonl\n");
}

}  // namespace
