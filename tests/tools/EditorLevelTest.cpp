// A level laid out in the editor from nothing, by gestures alone, is one the level tool
// passes and the bot wins; the panel's check is the level tool's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "BuildInfo.h"
#include "editor/EditorFixture.h"
#include "editor/GameActorEditor.h"
#include "engine/FileIO.h"
#include "engine/UIControls.h"
#include "main/LevelToolCheck.h"
#include "tools/leveltool/LevelCheck.h"
#include "tools/leveltool/LevelPlay.h"

namespace fs = std::filesystem;

namespace {

constexpr int Camp = 0, Barrier_Stone = 40;
constexpr int None = 0, Player = 1;

// Lays out a small duel with the palette, the panel and the symmetry helper, and
// saves it as level 7. Returns the saved text.
std::string LayOutDuel(EditorFixture& ed) {
    ed.Type(ed.ui().inputLevel, "7");
    ed.Place(Camp, Player, {1.25f, -3.5f});
    ed.Tap(ed.ui().btnPoint);  // the opponent's camp, through the centre
    ed.Type(ed.ui().inputPower, "4");
    ed.Type(ed.ui().inputAIBeginWaitTime, "6");
    ed.Tap(ed.ui().btnChange);
    ed.Place(Camp, None, {-1.5f, -0.75f});
    ed.Type(ed.ui().inputPower, "3");
    ed.Tap(ed.ui().btnChange);
    ed.Tap(ed.ui().btnPoint);
    ed.Place(Barrier_Stone, None, {-2.25f, 2.5f});
    ed.Tap(ed.ui().btnSave);
    return ed.ReadLevel(7);
}

TEST(EditorLevel, ALevelMadeByGesturesPassesTheCheckAndTheBotWinsIt) {
    std::string text;
    fs::path file;
    TempDir keep;
    {
        EditorFixture ed;
        text = LayOutDuel(ed);
        ASSERT_NE(ed.ui().Status().find("Saved level 7"), std::string::npos) << ed.ui().Status();
        ASSERT_EQ(ed.manager().PlacedActors().size(), 5u);
        file = fs::path(keep.Path()) / "7.json";
        std::string why;
        ASSERT_TRUE(engine::WriteFileAtomically(file, text, why)) << why;
    }
    const std::vector<fs::path> roots{LINEHOLDS_SOURCE_ASSETS};
    const LevelCheckResult check = CheckLevelFile(file, roots);
    ASSERT_TRUE(check.isLevel) << check.error;
    for (const auto& p : check.problems) ADD_FAILURE() << p.Text();

    PlayOptions options;
    options.seeds = 3;
    std::string error;
    auto stats = PlayLevelText(text, file.string(), options, roots, error);
    ASSERT_TRUE(stats) << error;
    EXPECT_EQ(stats->Wins(), 3) << stats->Summary();
}

TEST(EditorLevel, ThePanelShowsWhatLevelToolCheckSays) {
    TempDir dir;
    const fs::path good = fs::path(dir.Path()) / "7.json";
    const fs::path bad = fs::path(dir.Path()) / "8.json";
    {
        EditorFixture ed([](const fs::path& f) {
            return RunLevelToolCheck(LINEHOLDS_LEVELTOOL_BINARY, LINEHOLDS_SOURCE_ASSETS, f);
        });
        LayOutDuel(ed);
        EXPECT_NE(ed.ui().Status().find("leveltool check: passes"), std::string::npos)
            << ed.ui().Status();
        std::string why;
        ASSERT_TRUE(engine::WriteFileAtomically(good, ed.ReadLevel(7), why));
        // Two of the player's camps on one spot, and nothing else.
        ed.Tap(ed.ui().btnClear);
        ed.Type(ed.ui().inputLevel, "8");
        ed.Place(Camp, Player, {0, 0});
        ed.Place(Camp, Player, {0.25f, 0});
        ed.Tap(ed.ui().btnSave);
        const std::string& said = ed.ui().Status();
        EXPECT_NE(said.find("problem(s)"), std::string::npos) << said;
        EXPECT_NE(said.find("actor 2: no-overlap: overlaps actor 1"), std::string::npos) << said;
        EXPECT_EQ(said.find(ed.levels().string()), std::string::npos) << said;
    }
    const auto missing = RunLevelToolCheck(fs::path(dir.Path()) / "no-leveltool", "", good);
    EXPECT_FALSE(missing.ran);
    ASSERT_FALSE(missing.lines.empty());
    EXPECT_NE(missing.lines[0].find("no leveltool"), std::string::npos);
}

}  // namespace
