// The game in a real window under Xvfb, the mouse moved by xdotool: a battle recorded
// there replays headless to the same report, and the settings' mail goes to the
// desktop's opener. Skipped, with a message, where there is no Xvfb or xdotool.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestProcess.h"
#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/LevelSystem.h"
#include "engine/Gestures.h"
#include "main/HeadlessRunner.h"
#include "main/PlaySession.h"
#include "scenes/GameScenes.h"

namespace {

const std::string kInWindow = std::string(LINEHOLDS_FIXTURES) + "/window/in_window.sh";

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Pixel(engine::Vec2 p) {
    return std::to_string(static_cast<int>(std::lround(p.x))) + " " +
           std::to_string(static_cast<int>(std::lround(p.y)));
}

// Where things show in a 540 x 960 window, found by playing the same screens on the fake clock.
struct Layout {
    std::string playerBuilding, target, settingButton, emailButton;
};

// A frame trace's lines by frame number, without the real time (the window's counts from
// its start-up, the replay's from its first frame).
std::map<long, std::string> TraceFrames(const std::string& path) {
    std::map<long, std::string> out;
    std::ifstream in(path);
    const std::regex real(" real [0-9.]+");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("frame ", 0) != 0) continue;
        out[std::stol(line.substr(6))] = std::regex_replace(line, real, "");
    }
    return out;
}

Layout FindLayout() {
    Layout out;
    {
        TestWorld tw;
        tw.engine().screen() = {540, 960, 96};
        RegisterGameContent(tw.world());
        App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(1);
        PlaySession session(tw.engine());
        std::string error;
        EXPECT_TRUE(session.Start(error)) << error;
        tw.RunFor(3.2);  // the loading scene, then the game
        for (GameActor* a : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
            const std::string at =
                Pixel(engine::WorldToScreen(tw.engine(), a->transform().Position().xy()));
            if (a->Owner() == ActorGroupType::Player) {
                out.playerBuilding = at;
            } else if (!a->ownActorData->IsBarrier() && out.target.empty()) {
                out.target = at;
            }
        }
    }
    TestWorld tw;
    tw.engine().screen() = {540, 960, 96};
    RegisterGameContent(tw.world());
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(2);
    PlaySession session(tw.engine());
    std::string error;
    EXPECT_TRUE(session.Start(error)) << error;
    tw.RunFor(3.2);
    if (auto at = ButtonCentre(tw.world(), "SettingButton")) {
        out.settingButton = Pixel(*at);
        engine::GestureQueue taps;
        taps.TapScreen(*at);
        while (taps.Busy()) {
            taps.FeedFrame(tw.engine());
            tw.Step();
        }
        tw.RunFor(1.0);
        if (auto mail = ButtonCentre(tw.world(), "EmailButton")) out.emailButton = Pixel(*mail);
    }
    return out;
}

TEST(WindowReplayTest, ABattlePlayedWithTheMouseReplaysHeadlessToTheSameReport) {
#ifdef __SANITIZE_ADDRESS__
    // Under the sanitizers the mouse-played battle is not won and recorded within a minute.
    GTEST_SKIP() << "the window is too slow under the sanitizers for a battle played by mouse";
#endif
    const Layout layout = FindLayout();
    ASSERT_FALSE(layout.playerBuilding.empty() || layout.target.empty());
    TempDir dir;
    const std::string record = dir.Path() + "/battle.json", report = dir.Path() + "/report.json";
    const ProgramRun window = RunProgram(
        kInWindow,
        std::string(LINEHOLDS_GAME_BINARY) + " " + report + " -- --nosound --save " + dir.Path() +
            "/save --level 1 --window 540x960 --seed 3 --record " + record + " --report " + report +
            " -- log 'Battle 1 begins' drag " + layout.playerBuilding + " " + layout.target,
        ErrorOutput::Merged, "env LINEHOLDS_FRAME_TRACE=" + dir.Path() + "/window.trace ");
    if (window.exitCode == 77) GTEST_SKIP() << window.out;
    ASSERT_EQ(window.exitCode, 0) << window.out;
    const std::string recorded = Slurp(report);
    EXPECT_NE(recorded.find("\"result\": \"won\""), std::string::npos) << recorded;
    const ProgramRun replay =
        RunProgram(LINEHOLDS_GAME_BINARY, "--headless --script " + record, ErrorOutput::Dropped,
                   "env LINEHOLDS_FRAME_TRACE=" + dir.Path() + "/replay.trace ");
    ASSERT_EQ(replay.exitCode, 0);
    EXPECT_EQ(replay.out, recorded);
    // Frame by frame too, from the battle's second frame (the window draws the seed as the
    // first begins) to the one before the recording's last, where the replay stops: the
    // clocks, the pointer, the generator and the buildings.
    const auto script = nlohmann::json::parse(Slurp(record));
    const long loading = static_cast<long>(script["loading"]["frames"].size());
    const long first = loading + 2, last = loading + static_cast<long>(script["frames"].size());
    const auto inWindow = TraceFrames(dir.Path() + "/window.trace");
    const auto replayed = TraceFrames(dir.Path() + "/replay.trace");
    for (long f = first; f < last; ++f) {
        ASSERT_TRUE(inWindow.count(f) && replayed.count(f)) << "frame " << f;
        ASSERT_EQ(replayed.at(f), inWindow.at(f)) << "the replay parts from the window here";
    }
    // The battle is also among the kept ones.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/save/replays")) {
        EXPECT_EQ(Slurp(e.path().string()), Slurp(record));
        ++kept;
    }
    EXPECT_EQ(kept, 1);
}

TEST(WindowReplayTest, TheFeedbackMailGoesToTheDesktopsOpenerAsAMailtoLink) {
    const Layout layout = FindLayout();
    ASSERT_FALSE(layout.settingButton.empty() || layout.emailButton.empty());
    TempDir dir;
    // SDL hands the address to xdg-open: this one only writes it down.
    const std::string opened = dir.Path() + "/opened.txt";
    std::filesystem::create_directories(dir.Path() + "/bin");
    std::ofstream(dir.Path() + "/bin/xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" > " << opened << "\n";
    std::filesystem::permissions(dir.Path() + "/bin/xdg-open", std::filesystem::perms::owner_all);
    const ProgramRun window = RunProgram(
        kInWindow,
        std::string(LINEHOLDS_GAME_BINARY) + " " + opened + " -- --nosound --save " + dir.Path() +
            "/save --level 2 --window 540x960 -- log GameCameraController wait 1 pressuntil " +
            layout.settingButton + " 'from Dialogs/SettingDialog' wait 1 press " +
            layout.emailButton,
        ErrorOutput::Merged, "env PATH=" + dir.Path() + "/bin:$PATH ");
    if (window.exitCode == 77) GTEST_SKIP() << window.out;
    ASSERT_EQ(window.exitCode, 0) << window.out;
    EXPECT_EQ(Slurp(opened).rfind("mailto:", 0), 0u) << Slurp(opened);
}

}  // namespace
