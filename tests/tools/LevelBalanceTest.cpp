// The balance guard: which levels it names and when the curve fails it, the games it
// plays being the same on any number of workers, and the program's answers to bad flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "AssetRoots.h"
#include "BuildInfo.h"
#include "TestWorld.h"
#include "ToolProgram.h"
#include "tools/leveltool/LevelBalance.h"
#include "tools/leveltool/LevelPlay.h"

namespace fs = std::filesystem;

namespace {

// A level whose games are given as seconds, a negative one for a lost game.
LevelPlayStats Played(int id, std::vector<double> games) {
    // The sign carries the result and the size the length: {10, -5} becomes seed 1 won after 10
    // seconds with a player share of 1, then seed 2 lost after 5 seconds with a share of 0.
    LevelPlayStats s;
    s.levelID = id;
    s.file = "L/" + std::to_string(id) + ".json";
    std::uint32_t seed = 1;
    for (double g : games)
        s.runs.push_back({seed++, g < 0 ? "lost" : "won", g < 0 ? -g : g, g < 0 ? 0.0 : 1.0});
    return s;
}

// Values are compared by rank, so 1, 8, 27, 1000 counts the same as 1, 2, 3, 4. In the case with
// ties the three 2s share rank 3, giving ranks 1, 3, 3, 3, 5: the products of the deviations from
// the mean sum to 8 and the squares to 10 and 8, hence 8 / sqrt(80).
TEST(LevelBalanceTest, RankCorrelationFollowsTheOrderNotTheSize) {
    const struct {
        std::vector<double> x, y;
        double rho;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 8, 27, 1000}, 1.0},  // rising, however unevenly
        {{1, 2, 3, 4}, {9, 7, 5, 1}, -1.0},
        {{1, 2, 3, 4}, {1, 3, 2, 4}, 0.8},  // one swap: 1 - 6 * 2 / 60
        {{1, 2, 3, 4}, {5, 5, 5, 5}, 0.0},  // flat: no correlation at all
        {{1, 2, 3, 4, 5},
         {1, 2, 2, 2, 3},
         0.894427190999916},  // ties share a mean rank: 8 / sqrt(80)
    };
    for (const auto& c : cases) EXPECT_NEAR(RankCorrelation(c.x, c.y), c.rho, 1e-12);
}

TEST(LevelBalanceTest, NamesEachLevelWonTooRarelyAndAFlatCurve) {
    // Levels 1 to 4 win three, four, none and two of their four games. The winning times rise over
    // levels 1, 2 and 4, so the curve is a perfect 1.0 as long as level 3 is left out; counting
    // its 9 seconds would rank the levels 2, 3, 1, 4 and bring the correlation down to 0.4.
    const std::vector<LevelPlayStats> rising = {
        Played(1, {10, 11, -5, 12}), Played(2, {20, 21, 22, 23}), Played(3, {-9, -9, -9, -9}),
        Played(4, {40, -30, -30, 41})};
    struct Case {
        const char* name;
        std::vector<LevelPlayStats> levels;
        // The least number of won games per level comes first, then the least rank correlation; a
        // value equal to its limit passes.
        BalanceRules rules;
        // The full list in the order it is reported, levels before the curve; empty means the
        // verdict has to pass. A single won level counts as a correlation of 0, so it fails a
        // limit of 0.9.
        std::vector<std::string> failures;
    } cases[] = {
        {"three of four is enough",
         rising,
         {3, 0.9},
         {"L/3.json: level 3 won 0 of 4 games, fewer than 3",
          "L/4.json: level 4 won 2 of 4 games, fewer than 3"}},
        {"exactly the least number passes",
         rising,
         {2, 0.9},
         {"L/3.json: level 3 won 0 of 4 games, fewer than 2"}},
        {"an unwon level is left out of the curve", rising, {0, 1.0}, {}},
        {"a curve that falls",
         {Played(1, {50, 50}), Played(2, {40, 40}), Played(3, {10, 10})},
         {1, 0.9},
         {"rank correlation of level number and median time to win -1.000 over 3 won levels, under "
          "0.900"}},
        {"one won level has no curve to speak of",
         {Played(1, {50}), Played(2, {-1})},
         {0, 0.9},
         {"rank correlation of level number and median time to win 0.000 over 1 won levels, under "
          "0.900"}},
    };
    for (const auto& c : cases) {
        const BalanceVerdict v = JudgeBalance(c.levels, c.rules);
        EXPECT_EQ(v.failures, c.failures) << c.name;
        EXPECT_EQ(v.Passed(), c.failures.empty()) << c.name;
    }
}

TEST(LevelBalanceTest, TheGamesAreTheSameOnAnyNumberOfWorkers) {
    std::vector<LevelSource> levels;
    for (int n : {2, 9})
        levels.push_back({"Level/" + std::to_string(n) + ".json", ShippedLevel(n)});
    // Valid JSON without a list of actors: it must end up among the errors without stopping the
    // other two. Being last, it also keeps the indexes of the played levels equal to those of
    // their sources.
    levels.push_back({"odd.json", "{\"levelID\": 1}"});
    PlayOptions options;
    options.seeds = 3;
    // Starting away from 1 shows that the first seed is respected: the three games of each level
    // run on seeds 4, 5 and 6.
    options.firstSeed = 4;
    std::string error;
    auto here = PlayLevels(levels, options, 1, Roots(), error);
    ASSERT_TRUE(here) << error;
    // Six games over four workers, so they may finish in another order than they started; the
    // results still have to come back by level and seed.
    auto spread = PlayLevels(levels, options, 4, Roots(), error);
    ASSERT_TRUE(spread) << error;
    EXPECT_EQ(here->errors, std::vector<std::string>{"odd.json: not a level file"});
    EXPECT_EQ(spread->errors, here->errors);
    ASSERT_EQ(here->levels.size(), 2u);
    ASSERT_EQ(spread->levels.size(), 2u);
    for (std::size_t l = 0; l < 2; ++l) {
        const auto& a = here->levels[l];
        const auto& b = spread->levels[l];
        EXPECT_EQ(a.file, levels[l].file);
        EXPECT_EQ(b.levelID, a.levelID);
        // The reference: one game at a time on this process, as `play` did before workers.
        auto alone = PlayLevelText(levels[l].text, levels[l].file, options, Roots(), error);
        ASSERT_TRUE(alone) << error;
        ASSERT_EQ(a.runs.size(), 3u);
        for (std::size_t i = 0; i < a.runs.size(); ++i) {
            // Both runs are held against the lone one with exact equality, since a tolerance would
            // hide digits lost on the way from a worker.
            for (const LevelPlayStats* s : {&a, &b}) {
                EXPECT_EQ(s->runs[i].seed, 4u + i);
                EXPECT_EQ(s->runs[i].result, alone->runs[i].result);
                EXPECT_EQ(s->runs[i].seconds, alone->runs[i].seconds)
                    << "seconds go through the pipe to the last bit";
                EXPECT_EQ(s->runs[i].playerShare, alone->runs[i].playerShare);
            }
        }
    }
}

// ---- the program ------------------------------------------------------------------

// Sets the levelID inside a level's text, so a shipped layout can stand for another number.
std::string Renumbered(const std::string& text, int id) {
    // The pattern wants exactly one space after the colon, as the shipped files have it; a text
    // written otherwise would come back unchanged.
    return std::regex_replace(text, std::regex("\"levelID\": [0-9]+"),
                              "\"levelID\": " + std::to_string(id));
}

// The player's one building against a strong opponent who moves at once: never won.
const char* const HopelessLevel = R"({"levelID": 4, "levelActorDatas": [
  {"actorID": 1, "actorType": 0, "actorGroupType": 1, "actorAIType": 0, "level": 3, "beginWaitTime": 0, "actorPos": [0, -2.5, 0], "levelMax": 64},
  {"actorID": 2, "actorType": 0, "actorGroupType": 2, "actorAIType": 0, "level": 60, "beginWaitTime": 0, "actorPos": [0, 2.5, 0], "levelMax": 64}
]})";

TEST(LevelToolTest, BalanceNamesTheLevelsThatFailAndOnlyThose) {
    // The first folder has a rising curve plus one level that cannot be won, the second a falling
    // curve of levels that can, so each makes one of the two rules fail by itself.
    TempDir rising, falling;
    for (int n : {1, 2, 3})
        WriteAll(fs::path(rising.Path()) / (std::to_string(n) + ".json"), ShippedLevel(n));
    WriteAll(fs::path(rising.Path()) / "4.json", HopelessLevel);
    // Level 3's layout as the first level and level 1's as the third: the curve falls.
    WriteAll(fs::path(falling.Path()) / "1.json", Renumbered(ShippedLevel(3), 1));
    // Level 2 keeps the middle place, so swapping its neighbours turns the whole order round and
    // the correlation is exactly -1.
    WriteAll(fs::path(falling.Path()) / "2.json", ShippedLevel(2));
    WriteAll(fs::path(falling.Path()) / "3.json", Renumbered(ShippedLevel(1), 3));
    const struct {
        std::string args;
        int exitCode;
        std::vector<std::string> lines;  // what standard output says, line by line
    } cases[] = {
        {"balance " + rising.Path() + " --seeds 3 --min-wins 2 --min-rho 0.9 --jobs 2",
         1,
         {(fs::path(rising.Path()) / "4.json").string() +
          ": level 4 won 0 of 3 games, fewer than 2"}},
        {"balance " + falling.Path() + " --seeds 2 --min-wins 2 --jobs 3",
         1,
         {"rank correlation of level number and median time to win -1.000 over 3 won levels, under "
          "0.900"}},
        {"balance " + falling.Path() + " --seeds 2 --min-wins 2 --min-rho -1", 0, {}},
    };
    // The last case plays the falling folder again with the limit at -1: a correlation of -1 is
    // not under it, so the tool prints nothing and exits with 0.
    for (const auto& c : cases) {
        // Standard error is dropped, so the lines compared below are standard output alone, and
        // one line too many there fails the case.
        const std::string cmd =
            std::string(LINEHOLDS_LEVELTOOL_BINARY) + " " + c.args + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::vector<std::string> lines;
        char buf[1024];
        while (fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            // fgets keeps the newline, which the expected lines do not have.
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        const int status = pclose(p);
        // pclose gives a wait status, not an exit code; a tool ended by a signal becomes -1, which
        // no case expects.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << c.args;
        EXPECT_EQ(lines, c.lines) << c.args;
    }
}

TEST(LevelToolTest, BadFlagsAndMissingFoldersExitWithTwoNamingWhatIsWrong) {
    TempDir dir, odd;
    for (int n : {1, 2})
        WriteAll(fs::path(dir.Path()) / (std::to_string(n) + ".json"), ShippedLevel(n));
    // A sound level under a name that is not a number, so that the name alone is the reason to
    // refuse the folder.
    WriteAll(fs::path(odd.Path()) / "1.json", ShippedLevel(1));
    WriteAll(fs::path(odd.Path()) / "intro.json", ShippedLevel(1));
    const std::string digests = (fs::path(dir.Path()) / "digests.txt").string();
    WriteAll(digests, "# digests\n1 0123456789abcdef\n2 0123456789ABCDEF\n");
    const std::string d = dir.Path();
    const std::string out = (fs::path(dir.Path()) / "r.png").string();
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"balance " + d + "/missing", "missing: not a folder of levels"},
        {"balance " + d + " --seeds 0", "--seeds"},
        {"balance " + d + " --seeds 1001", "--seeds"},
        {"balance " + d + " --jobs 0", "--jobs"},
        {"balance " + d + " --jobs 100000", "--jobs"},
        {"balance " + d + " --jobs two", "--jobs"},
        {"balance " + d + " --seeds 5 --min-wins 6",
         "--min-wins 6 is more than the 5 games of --seeds"},
        {"balance " + d + " --min-wins -1", "--min-wins"},
        {"balance " + d + " --min-rho 1.5", "--min-rho"},
        {"balance " + d + " --min-rho nan", "--min-rho"},
        {"balance " + d + " --min-rho inf", "--min-rho"},
        {"balance " + d + " --max-seconds nan", "--max-seconds"},
        {"balance " + d + " --max-seconds 0", "--max-seconds"},
        {"report " + d + " --out " + out + " --jobs 0", "--jobs"},
        {"play " + d + "/1.json --jobs 65", "--jobs"},
        {"digest " + d, "digest needs either --write FILE or --check FILE"},
        {"digest " + d + " --write " + d + "/a.txt --check " + digests,
         "digest needs either --write FILE or --check FILE"},
        {"digest " + d + "/missing --check " + digests, "missing: not a folder of levels"},
        {"digest " + d + " --check " + d + "/none.txt", "none.txt: cannot read the digest file"},
        {"digest " + d + " --check " + digests, "digests.txt: line 3: expected a level number"},
        {"digest " + d + " --write " + d + "/1.json", "1.json is one of the levels to play"},
        {"digest " + d + " --write " + d + "/a.txt --jobs 0", "--jobs"},
        {"digest " + odd.Path() + " --write " + d + "/a.txt",
         "intro.json: the game plays levels by number"},
    };
    // The number flags are tried just past their limits, such as 1001 seeds or 65 jobs, and with
    // text. nan needs a case of its own because each ordered comparison with it is false, so a
    // check for too small or too large lets it through.
    for (const auto& c : cases) {
        const ProgramRun r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // Refused runs must leave the disk alone: 1.json was named as a digest target, a.txt in three
    // refused commands and r.png in one, so the flags have to be judged before an output file is
    // opened.
    EXPECT_EQ(ReadAll(fs::path(dir.Path()) / "1.json"), ShippedLevel(1));
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "a.txt"));
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
