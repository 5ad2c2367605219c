// Report digests: the hash, the file that keeps them, and the promise the guard rests
// on: the report made in the tool is, byte for byte, the one the game program prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "AssetRoots.h"
#include "BuildInfo.h"
#include "TestWorld.h"
#include "ToolProgram.h"
#include "tools/leveltool/LevelDigest.h"

namespace fs = std::filesystem;

namespace {

// Goes through the shell, so args is split into words there and a path in it must hold no spaces.
// The game's stderr is dropped, which keeps messages sent there out of the bytes being compared.
// The exit status is not looked at: a game that cannot start gives an empty or short text, and the
// caller sees that as a mismatch.
std::string GameReport(const std::string& args) {
    const std::string cmd =
        std::string(LINEHOLDS_GAME_BINARY) + " --headless " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    // The loop ends when fread returns 0, at the end of the output or on a read error. Appending
    // by count rather than as a C string keeps zero bytes in the text.
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(LevelDigestTest, Fnv1aOfKnownTexts) {
    // The published test vectors of 64-bit FNV-1a.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    // The explicit length 3 carries the zero byte into the string. Built from the literal alone it
    // would be just "a", and the comparison would pass without testing anything.
    EXPECT_NE(Fnv1a64(std::string("a\0b", 3)), Fnv1a64("ab")) << "every byte counts, a zero too";
}

TEST(LevelDigestTest, TheReportIsTheOneTheGamePrints) {
    // An early win, a level with towers and two opponents, and the last level.
    for (int n : {1, 38, 100}) {
        std::string error;
        // The level number and seed given here must match the --level and --seed flags below, or
        // two different battles would be compared.
        const auto here = HeadlessReportText(
            ShippedLevel(n), "Level/" + std::to_string(n) + ".json", n, 1, Roots(), error);
        ASSERT_TRUE(here) << error;
        EXPECT_EQ(*here, GameReport("--level " + std::to_string(n) +
                                    " --autoplay --seed 1 --skip-loading-wait"))
            << "level " << n;
    }
    // A battle the player loses, played from a file as the game plays one.
    const std::string lossFile = std::string(LINEHOLDS_FIXTURES) + "/battles/loss_level.json";
    std::string error;
    // Level 6 and seed 3 go to both sides, as does the path of the fixture.
    const auto loss = HeadlessReportText(ReadAll(lossFile), lossFile, 6, 3, Roots(), error);
    ASSERT_TRUE(loss) << error;
    // Checked before the comparison: if the fixture stopped being a loss, both sides could still
    // agree and the lost battle would no longer be covered.
    EXPECT_NE(loss->find("\"result\": \"lost\""), std::string::npos) << *loss;
    EXPECT_EQ(*loss, GameReport("--level-file " + lossFile +
                                " --level 6 --autoplay --seed 3 --skip-loading-wait"));
    // Well-formed JSON is not enough to be a level. The result is empty, and the message starts
    // with the name that was passed in, not with a path on disk.
    EXPECT_FALSE(HeadlessReportText("{\"levelID\": 1}", "odd.json", 1, 1, Roots(), error));
    EXPECT_EQ(error, "odd.json: not a level file");
}

TEST(LevelDigestTest, TheFileKeepsEveryLevelAndRefusesAnythingElse) {
    // Edge values for the round trip: a digest with a leading zero, one that is all zeros and one
    // that is all ones, and 1000000, the highest level number the parser takes (1000001 is refused
    // below).
    const LevelDigests digests = {{1, 0x0123456789abcdefull}, {12, 0}, {1000000, ~0ull}};
    std::string error;
    const std::string text = FormatDigests(digests, "leveltool digest L --write d.txt");
    // The command is kept as a # line of the file. The parser skips such lines, so the text still
    // reads back to the same digests.
    EXPECT_NE(text.find("\n#   leveltool digest L --write d.txt\n"), std::string::npos) << text;
    auto back = ParseDigests(text, "d.txt", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, digests);
    // Windows line ends, a comment and an empty line are all accepted. The digest is padded to 16
    // digits, so 00000000000000ff reads as 0xff.
    auto crlf = ParseDigests("# made on Windows\r\n\r\n7 00000000000000ff\r\n", "d.txt", error);
    ASSERT_TRUE(crlf) << error;
    EXPECT_EQ(*crlf, (LevelDigests{{7, 0xff}}));

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"1 0123456789ABCDEF\n", "d.txt: line 1: expected"},
        {"# ok\n1 0123456789abcde\n", "d.txt: line 2: expected"},
        {"1 0123456789abcdef0\n", "d.txt: line 1: expected"},
        {"1 0123456789abcdeg\n", "d.txt: line 1: expected"},
        {"0 0123456789abcdef\n", "d.txt: line 1: expected"},
        {"01 0123456789abcdef\n", "d.txt: line 1: expected"},
        {"-1 0123456789abcdef\n", "d.txt: line 1: expected"},
        {"1000001 0123456789abcdef\n", "d.txt: line 1: expected"},
        {"1  0123456789abcdef\n", "d.txt: line 1: expected"},
        {"1 0123456789abcdef \n", "d.txt: line 1: expected"},
        {"1\t0123456789abcdef\n", "d.txt: line 1: expected"},
        {"3 0123456789abcdef\n\n3 0123456789abcdef\n", "d.txt: line 3: level 3 is listed twice"},
    };
    for (const auto& c : bad) {
        std::string why;
        EXPECT_FALSE(ParseDigests(c.text, "d.txt", why)) << c.text;
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the message begins with the expected words and leaves the rest of it free.
        EXPECT_EQ(why.rfind(c.error, 0), 0u) << c.text << " -> " << why;
    }
}

TEST(LevelDigestTest, ComparingNamesEveryLevelThatMovedCameOrWent) {
    // Levels 1 and 3 agree and must go unmentioned. Level 2 differs, 4 is only in the new set and
    // 5 only on file. The messages come in level order, not grouped by kind.
    const LevelDigests onFile = {{1, 1}, {2, 2}, {3, 3}, {5, 5}};
    const LevelDigests now = {{1, 1}, {2, 0x22}, {3, 3}, {4, 4}};
    EXPECT_EQ(CompareDigests(onFile, now, "d.txt"),
              (std::vector<std::string>{
                  "level 2: the report changed (0000000000000002 in d.txt, now 0000000000000022)",
                  "level 4: not in d.txt (report 0000000000000004)",
                  "level 5: in d.txt but not played"}));
    EXPECT_TRUE(CompareDigests(now, now, "d.txt").empty());
}

TEST(LevelToolTest, DigestWritesThenChecksAndNamesTheLevelThatMoved) {
    // The levels are copied to a folder of their own so that level 2 can be altered later without
    // touching the shipped assets.
    TempDir levels, out;
    for (int n : {1, 2, 3})
        WriteAll(fs::path(levels.Path()) / (std::to_string(n) + ".json"), ShippedLevel(n));
    const std::string file = (fs::path(out.Path()) / "digests.txt").string();
    // Written with 2 jobs, then checked with the default number and with 3: the digests must not
    // depend on how the levels are shared out.
    const ProgramRun written =
        RunTool("digest " + levels.Path() + " --write " + file + " --jobs 2");
    ASSERT_EQ(written.exitCode, 0) << written.out;
    const std::string kept = ReadAll(file);
    // Each line is the hash of what the game prints for that level.
    const std::string level2 = GameReport("--level 2 --autoplay --seed 1");
    char line[64];
    // The leading newline ties the match to the start of a line, so the entry of a level 12 could
    // not pass for level 2. The cast fits %llx whatever 64-bit type the hash has, and 20
    // characters plus the terminator fit easily in the buffer.
    std::snprintf(line, sizeof line, "\n2 %016llx\n",
                  static_cast<unsigned long long>(Fnv1a64(level2)));
    EXPECT_NE(kept.find(line), std::string::npos) << kept;

    const ProgramRun same = RunTool("digest " + levels.Path() + " --check " + file);
    EXPECT_EQ(same.exitCode, 0) << same.out;
    // Level 2's neutral camps get stronger: its battle, and only its, moves.
    const fs::path two = fs::path(levels.Path()) / "2.json";
    // The replacement puts a 1 before the old digits, so a camp of level 5 becomes level 15.
    WriteAll(two, std::regex_replace(
                      ShippedLevel(2),
                      std::regex("\"actorGroupType\": 0, \"actorAIType\": 0, \"level\": ([0-9]+)"),
                      "\"actorGroupType\": 0, \"actorAIType\": 0, \"level\": 1$1"));
    // The pattern depends on the exact spacing and key order of the level file. If it matched
    // nothing, the file would be unchanged and the check below would fail for a misleading reason.
    ASSERT_NE(ReadAll(two), ShippedLevel(2));
    const ProgramRun moved = RunTool("digest " + levels.Path() + " --check " + file + " --jobs 3");
    EXPECT_EQ(moved.exitCode, 1) << moved.out;
    EXPECT_NE(moved.out.find("level 2: the report changed"), std::string::npos) << moved.out;
    EXPECT_EQ(moved.out.find("level 1:"), std::string::npos) << moved.out;
    EXPECT_EQ(moved.out.find("level 3:"), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find("--write " + file), std::string::npos)
        << "it says how to accept the change\n"
        << moved.out;
    EXPECT_EQ(ReadAll(file), kept) << "checking never rewrites the file";
}

}  // namespace
