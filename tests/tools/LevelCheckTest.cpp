// The level checker's rules on small hand-made levels, and the shipped levels through
// the program itself, as a designer runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AssetRoots.h"
#include "BuildInfo.h"
#include "TestLevel.h"
#include "TestProcess.h"
#include "TestWorld.h"
#include "ToolProgram.h"
#include "battle/LevelLoader.h"
#include "engine/FileIO.h"
#include "tools/leveltool/LevelCheck.h"
#include "tools/leveltool/ToolEngine.h"

namespace fs = std::filesystem;

namespace {

// One actor, awake from the start: id, type, owner, power, x, y.
ActorSpec Actor(int id, int type, int owner, int level, double x, double y,
                nlohmann::json extra = nullptr) {
    // Type and owner are plain integers cast to their enums, so a case can ask for a type that is
    // not defined, such as 7. The extra JSON carries fields a level does not normally have.
    return {id,
            static_cast<ActorType>(type),
            static_cast<ActorGroupType>(owner),
            level,
            static_cast<float>(x),
            static_cast<float>(y),
            64,
            0,
            std::move(extra)};
}

// A row of stones from x0 to the right, close enough that no line slips between them.
std::vector<ActorSpec> Wall(int firstID, double x0, double y, int pieces) {
    // Ids count up from firstID and the stones stand 0.46 apart: eleven from -2.3 reach 2.3, which
    // closes the field from side to side, while four from -2.2 end at -0.82 and leave a way round.
    std::vector<ActorSpec> out;
    for (int i = 0; i < pieces; ++i) out.push_back(Actor(firstID + i, 40, 0, 0, x0 + 0.46 * i, y));
    return out;
}

// The first list is taken by value, so it can be extended and returned without changing the
// caller's.
std::vector<ActorSpec> Join(std::vector<ActorSpec> a, const std::vector<ActorSpec>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RuleCase {
    const char* name;
    std::string text;
    // Who is "level" when the problem belongs to the whole file and not to one actor. Each problem
    // has to be listed, also those that follow from another.
    std::vector<std::pair<std::string, std::string>> expected;  // who, rule
};

TEST(LevelCheckTest, EachRuleNamesTheActorThatBreaksIt) {
    // These two make a sound level, and most cases change one thing about it. In the player's
    // place or the neutral's, an actor refused by the schema no longer counts as a building, which
    // is why an undefined type or a negative power also brings up other-building. The (#1) is the
    // actor's place in the list, counted from 0.
    const ActorSpec player = Actor(1, 0, 1, 10, 0, -3);
    const ActorSpec neutral = Actor(2, 0, 0, 5, 0, 2);
    const std::vector<RuleCase> cases = {
        {"a sound level", LevelJson(7, {player, neutral}), {}},
        {"touching stones close a wall",
         LevelJson(7, Join({player, neutral}, Wall(3, -2.2, 0, 4))),
         {}},
        {"levelID against the file name", LevelJson(8, {player, neutral}), {{"level", "schema"}}},
        {"unknown fields",
         LevelJson(7, {player, Actor(2, 0, 0, 5, 0, 2, {{"levelmax", 10}})}),
         {{"actor 2", "schema"}}},
        {"undefined type",
         LevelJson(7, {player, Actor(2, 7, 0, 5, 0, 2)}),
         {{"actor 2 (#1)", "schema"}, {"level", "other-building"}}},
        {"power below zero",
         LevelJson(7, {player, Actor(2, 0, 0, -3, 0, 2)}),
         {{"actor 2 (#1)", "schema"}, {"level", "other-building"}}},
        {"duplicate and zero ids",
         LevelJson(7, {player, neutral, Actor(2, 0, 0, 5, 1.5, 0), Actor(0, 0, 0, 5, -1.5, 0)}),
         {{"actor 2", "unique-id"}, {"actor 0", "unique-id"}}},
        // Inside a 9:16 screen, outside a 9:20 one.
        {"only the wider phone shows it",
         LevelJson(7, {player, Actor(2, 0, 0, 5, 2.23, 2)}),
         {{"actor 2", "inside-battlefield"}}},
        {"below the bottom edge",
         LevelJson(7, {Actor(1, 0, 1, 10, 0, -4.5), neutral}),
         {{"actor 1", "inside-battlefield"}}},
        {"two camps on one spot",
         LevelJson(7, {player, neutral, Actor(3, 0, 0, 5, 0.6, 2.2)}),
         {{"actor 3", "no-overlap"}}},
        {"a label under a camp above",
         LevelJson(7, {player, neutral, Actor(3, 0, 0, 5, 0, 0.75)}),
         {{"actor 3", "no-overlap"}}},
        {"walled in",
         LevelJson(7, Join({player, Actor(2, 0, 0, 5, 0, 3.5)}, Wall(3, -2.3, 1.5, 11))),
         {{"actor 2", "reachable"}}},
        // Towers take lines but send none, so what lies behind one is out of reach.
        {"only through a tower",
         LevelJson(7, Join({Actor(1, 0, 1, 10, -1.6, -3), Actor(2, 1, 0, 5, 1.6, -1.5),
                            Actor(3, 0, 0, 5, 1.6, 3)},
                           Wall(4, -2.3, 1.0, 11))),
         {{"actor 3", "reachable"}}},
        {"no player building",
         LevelJson(7, {Actor(1, 0, 2, 10, 0, -3), neutral}),
         {{"level", "player-building"}}},
        {"nothing left to take",
         LevelJson(7, {player, Actor(2, 0, 1, 5, 0, 2)}),
         {{"level", "other-building"}}},
        // One stone more than the loader takes, all on one spot: only the count is named.
        {"more actors than a level holds",
         LevelJson(7, Join({player, neutral}, std::vector<ActorSpec>(LevelLimits::MaxActors - 1,
                                                                     Actor(9, 40, 0, 0, 0, 0)))),
         {{"level", "actor-count"}}},
    };
    for (const auto& c : cases) {
        // The path is just a name here, but its 7 is the number the levelID is held against, which
        // is how the case with levelID 8 fails.
        const LevelCheckResult r = CheckLevelText(c.text, "Level/7.json", Roots());
        ASSERT_TRUE(r.isLevel) << c.name;
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& p : r.problems) {
            got.emplace_back(p.who, p.rule);
            // rfind from position 0 that returns 0 means the text starts with this prefix; the
            // explanation after it is left open.
            EXPECT_EQ(p.Text().rfind("Level/7.json: " + p.who + ": " + p.rule + ": ", 0), 0u)
                << p.Text();
        }
        // Both sides are sorted because the order of the problems is not part of the rule, while a
        // missing, extra or repeated one still fails.
        std::sort(got.begin(), got.end());
        auto want = c.expected;
        std::sort(want.begin(), want.end());
        // The lambda is called at once to list the problems in full; gtest evaluates a streamed
        // message only when the comparison fails, so passing cases do not pay for it.
        EXPECT_EQ(got, want) << c.name << [&] {
            std::string all;
            for (const auto& p : r.problems) all += "\n  " + p.Text();
            return all;
        }();
    }
}

TEST(LevelCheckTest, VisibleFieldIsWhatBothPhoneShapesShow) {
    // Each side takes the smaller of two cameras. Half a height of 6.3 at 9:20 gives half a width
    // of 2.835, and 5.2 at 9:16 gives 2.925, so the width comes from the tall phone and the height
    // from the wide one.
    const Battlefield f = Battlefield::Visible();
    EXPECT_NEAR(f.halfWidth, 6.3 * 9 / 20, 1e-4)
        << "the 9:20 camera is clamped to 6.3 and is the narrower";
    EXPECT_NEAR(f.halfHeight, 5.2, 1e-4) << "the 9:16 camera is the shorter";
}

TEST(LevelCheckTest, TextThatIsNoLevelIsToldApart) {
    // Broken JSON, a list at the top, a level without actors and another kind of asset: each is
    // refused as a whole with an error, not reported as a level with problems.
    for (const char* text :
         {"{ broken", "[1, 2]", R"({"levelID": 3})", R"({"actorAIRelationScores": []})"}) {
        const LevelCheckResult r = CheckLevelText(text, "x.json", Roots());
        EXPECT_FALSE(r.isLevel) << text;
        EXPECT_EQ(r.error.rfind("x.json: not a level file", 0), 0u) << r.error;
    }
}

// ---- the program ------------------------------------------------------------------

TEST(LevelToolTest, EveryShippedLevelPassesTheCheck) {
    std::string files;
    int count = 0;
    for (int n = 1; n <= 100; ++n) {
        const fs::path p =
            fs::path(LINEHOLDS_SOURCE_ASSETS) / "Level" / (std::to_string(n) + ".json");
        // A gap in the numbers stops the test here, before the tool runs on a shorter list.
        ASSERT_TRUE(fs::exists(p)) << "level assets must exist for 1 to 100: " << p;
        files += " " + p.string();
        ++count;
    }
    // One run takes the hundred files together, so the summary has to count them all.
    const ProgramRun r = RunTool("check" + files);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(std::to_string(count) + " level(s) checked, all pass"), std::string::npos)
        << r.out;
}

TEST(LevelToolTest, AFileThatIsNoLevelIsNamedExitsWithTwoAndStaysAsItWas) {
    TempDir dir;
    const fs::path notLevel = fs::path(dir.Path()) / "notes.json";
    // Valid JSON with a levelID, but its list is called actors and not levelActorDatas, so it is
    // not taken for a level.
    const std::string content = "{\"levelID\": 4, \"actors\": []}\n";
    { std::ofstream(notLevel, std::ios::binary) << content; }
    // Taken before the tool runs, to show later that the file was not even rewritten with the same
    // content.
    const auto stamp = fs::last_write_time(notLevel);
    const fs::path good = fs::path(LINEHOLDS_SOURCE_ASSETS) / "Level" / "1.json";
    // The good level comes first in the check, which shows that one sound file does not hide the
    // bad one from the exit code.
    for (const std::string& cmd : {"check " + good.string() + " " + notLevel.string(),
                                   "play --seeds 1 " + notLevel.string()}) {
        const ProgramRun r = RunTool(cmd);
        EXPECT_EQ(r.exitCode, 2) << cmd << "\n" << r.out;
        EXPECT_NE(r.out.find(notLevel.string() + ": not a level file"), std::string::npos) << r.out;
    }
    const ProgramRun missing = RunTool("check " + (fs::path(dir.Path()) / "missing.json").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.out.find("missing.json: cannot read"), std::string::npos) << missing.out;
    // A report aimed at one of the levels it plays would replace that level.
    TempDir levels;
    // A copy in a folder of its own, so that a report that did overwrite its level would not
    // damage the shipped one, and the count of files in the first folder stays right.
    const fs::path copy = fs::path(levels.Path()) / "1.json";
    fs::copy_file(good, copy);
    const ProgramRun report =
        RunTool("report " + levels.Path() + " --seeds 1 --out " + copy.string());
    EXPECT_EQ(report.exitCode, 2) << report.out;
    EXPECT_EQ(ReadAll(copy), ReadAll(good));
    EXPECT_EQ(ReadAll(notLevel), content);
    EXPECT_EQ(fs::last_write_time(notLevel), stamp);
    // notes.json must be the one entry left: neither a temporary file nor the missing.json asked
    // for above may have appeared.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "nothing was written beside it";
}

TEST(LevelToolTest, ProblemsGiveOneLineEachAndExitOne) {
    TempDir dir;
    const fs::path level = fs::path(dir.Path()) / "5.json";
    // The third camp stands at x 3.5, beyond the visible half width of 2.835, and the levelID
    // matches the file name, so this is the one rule under test.
    const std::string text = LevelJson(
        5, {Actor(1, 0, 1, 10, 0, -3), Actor(2, 0, 0, 5, 0, 2), Actor(3, 0, 0, 5, 3.5, 0)});
    { std::ofstream(level, std::ios::binary) << text; }
    const ProgramRun r = RunTool("check " + level.string());
    // Exit code 1 means that levels were read and have problems; 2 is kept for input the tool
    // cannot take as a level.
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find(level.string() + ": actor 3: inside-battlefield: "), std::string::npos)
        << r.out;
    // Checking only reads, so a level with problems must keep its text as well.
    EXPECT_EQ(ReadAll(level), text);
}

}  // namespace
