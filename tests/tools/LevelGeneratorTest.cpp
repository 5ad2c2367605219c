// Generated layouts: the requested pieces are there, the symmetry holds, and what the
// program writes passes the check without ever replacing a designer's file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "AssetRoots.h"
#include "BuildInfo.h"
#include "TestProcess.h"
#include "TestWorld.h"
#include "ToolProgram.h"
#include "engine/FileIO.h"
#include "tools/leveltool/LevelCheck.h"
#include "tools/leveltool/LevelGenerator.h"

namespace fs = std::filesystem;

namespace {

// The first layout from this seed on that passes the check, as the program looks for one.
GeneratedLevel FirstPassing(GenerateParams p) {
    // p is a copy, so stepping its seed leaves the caller's parameters alone.
    for (int attempt = 0; attempt < 50; ++attempt, ++p.seed) {
        GeneratedLevel level = GenerateLayout(p);
        // The layout is judged as JSON text, the form in which it would be saved, so a fault in
        // writing it out rejects the seed too.
        if (CheckLevelText(level.ToJson(), "candidate.json", Roots()).Passed()) return level;
    }
    // This records the failure but does not stop the test. The caller goes on with an empty level,
    // so its own counts fail after this message.
    ADD_FAILURE() << "no passing layout in 50 seeds";
    return {};
}

// The predicate is a plain function pointer, so a lambda passed here cannot capture anything.
int Count(const GeneratedLevel& l, bool (*pred)(const GeneratedActor&)) {
    return static_cast<int>(std::count_if(l.actors.begin(), l.actors.end(), pred));
}

// With sx = -1 and sy = 1, an actor at (3, 2) needs one of the same type and level near (-3, 2).
// The actor itself is not left out of the search, so one standing on the axis, or at the centre
// for point symmetry, counts as its own twin. Owners are not compared.
bool HasTwin(const GeneratedLevel& l, const GeneratedActor& a, float sx, float sy) {
    for (const auto& b : l.actors) {
        if (b.type == a.type && b.level == a.level && std::fabs(b.pos.x - sx * a.pos.x) < 0.011f &&
            std::fabs(b.pos.y - sy * a.pos.y) < 0.011f)
            return true;
    }
    return false;
}

TEST(LevelGeneratorTest, LayoutsHoldWhatWasAskedForAndRepeatTheirSymmetry) {
    struct Case {
        LevelSymmetry symmetry;
        int opponents, neutrals, towers, tanks, walls;
        float sx, sy;  // the twin of (x, y) is (sx x, sy y)
    } cases[] = {
        {LevelSymmetry::None, 3, 4, 1, 1, 1, 0, 0},
        {LevelSymmetry::Mirror, 2, 4, 1, 0, 2, -1, 1},
        {LevelSymmetry::Point, 1, 4, 0, 2, 2, -1, -1},
    };
    for (const auto& c : cases) {
        GenerateParams p;
        p.symmetry = c.symmetry;
        p.opponents = c.opponents;
        p.neutrals = c.neutrals;
        p.towers = c.towers;
        p.tanks = c.tanks;
        p.walls = c.walls;
        p.neutralPowerMin = 6;
        p.neutralPowerMax = 6;  // twins carry equal power
        // One possible value for towers as well, because HasTwin compares levels and a range could
        // give the two halves different ones.
        p.towerPowerMin = p.towerPowerMax = 8;
        const GeneratedLevel level = FirstPassing(p);
        const auto owner = [](const GeneratedActor& a) { return static_cast<int>(a.owner); };
        std::set<int> opponents;
        for (const auto& a : level.actors) {
            // Owners numbered 2 and up are the opponents. The set counts distinct owners, so an
            // opponent holding two bases still counts once.
            if (owner(a) >= 2) opponents.insert(owner(a));
        }
        EXPECT_EQ(static_cast<int>(opponents.size()), c.opponents);
        EXPECT_EQ(
            Count(level, [](const GeneratedActor& a) { return a.owner == ActorGroupType::Player; }),
            1);
        // At least, not exactly: one tower asked for under mirror symmetry becomes two when it
        // stands off the axis. The same holds for the tanks, camps and walls below.
        EXPECT_GE(
            Count(level,
                  [](const GeneratedActor& a) { return a.type == ActorType::Building_Tower; }),
            c.towers);
        EXPECT_GE(Count(level,
                        [](const GeneratedActor& a) { return a.type == ActorType::Building_Tank; }),
                  c.tanks);
        EXPECT_GE(Count(level,
                        [](const GeneratedActor& a) {
                            return a.owner == ActorGroupType::None &&
                                   a.type == ActorType::Building_Camp;
                        }),
                  c.neutrals);
        // A wall is made of three or more barrier actors, so asking for 2 walls must give at least
        // 6.
        EXPECT_GE(Count(level, [](const GeneratedActor& a) { return IsBarrierType(a.type); }),
                  3 * c.walls);
        // Without symmetry no twin is promised, so the zeros in that case's sx and sy are never
        // used.
        if (c.symmetry == LevelSymmetry::None) continue;
        for (const auto& a : level.actors) {
            if (a.owner != ActorGroupType::None)
                continue;  // bases are placed by the opponents' slots
            EXPECT_TRUE(HasTwin(level, a, c.sx, c.sy))
                << "actor " << a.actorID << " at " << a.pos.x << ", " << a.pos.y;
        }
    }
}

TEST(LevelGeneratorTest, CandidatesPassTheCheckAndNeverReplaceAFile) {
    TempDir dir;
    // The file names come from the id and a running number, 42-1 and 42-2, so running the same
    // arguments again aims at the same files.
    const std::string args =
        "generate --out " + dir.Path() +
        " --id 42 --count 2 --opponents 2 --towers 1 --walls 2 --symmetry mirror";
    const ProgramRun made = RunTool(args);
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const fs::path first = fs::path(dir.Path()) / "42-1.json";
    const fs::path second = fs::path(dir.Path()) / "42-2.json";
    for (const auto& p : {first, second}) {
        ASSERT_TRUE(fs::exists(p)) << made.out;
        EXPECT_TRUE(CheckLevelFile(p, Roots()).Passed()) << p;
    }
    { std::ofstream(first, std::ios::binary | std::ios::trunc) << "hand edited\n"; }
    // The stream above was a temporary and has closed by now, so the edited text is on disk before
    // the program looks.
    const ProgramRun again = RunTool(args);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.out.find("42-1.json exists"), std::string::npos) << again.out;
    // The text is no level, so finding it intact shows that the second run neither replaced the
    // file nor added to it.
    EXPECT_EQ(engine::ReadWholeFile(first), "hand edited\n");
}

}  // namespace
