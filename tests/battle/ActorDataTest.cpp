/*
 * Pins down the rules of a building's data: how its power changes and which events that raises,
 * what it may do by type and owner, and what a copy takes along. Most tests walk a table of cases
 * chosen at the edges of the power bands, with a fresh ActorData for each case so that no state
 * carries over. The last test reads the shipped tuning and checks that it has a row for the
 * combinations a battle asks for.
 */
#include "battle/ActorData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <climits>
#include <cstdlib>

#include "TestWorld.h"
#include "battle/ActorConfig.h"

namespace {

TEST(ActorDataTest, ChangeLevelRaisesViewUpOnlyOnExactStepsUpwards) {
    // The view-up event needs a single step up onto 10, 20 or 30. 9 + 2 = 11 jumps over 10 and
    // raises none, and 15 - 5 = 10 or 31 - 1 = 30 arrive from above and raise none either. The
    // level event comes once in every case.
    struct Case {
        int from, by;
        int levelEvents, viewUpEvents;
    } cases[] = {{9, 1, 1, 1},  {10, 1, 1, 0}, {15, -5, 1, 0}, {9, 2, 1, 0},
                 {29, 1, 1, 1}, {19, 1, 1, 1}, {31, -1, 1, 0}};
    for (auto c : cases) {
        ActorData d;
        d.level = c.from;
        int lv = 0, up = 0;
        d.OnLevelChanged.Add([&] { ++lv; });
        d.OnViewUpChanged.Add([&] { ++up; });
        d.ChangeLevel(c.by);
        EXPECT_EQ(d.level, c.from + c.by);
        EXPECT_EQ(lv, c.levelEvents) << c.from << "+" << c.by;
        EXPECT_EQ(up, c.viewUpEvents) << c.from << "+" << c.by;
    }
}

// Power at the very ends of its type saturates: no step may wrap it to the other end.
TEST(ActorDataTest, ChangeLevelSaturatesAtTheEndsOfItsRange) {
    struct Case {
        // INT32_MAX + INT32_MIN is exactly -1 and needs no clamping, so opposite extremes must
        // still add up precisely; 5 - 7 = -2 shows that a negative level is allowed.
        std::int32_t from, by, to;
    } cases[] = {{INT32_MAX, 1, INT32_MAX},  {INT32_MAX - 1, INT32_MAX, INT32_MAX},
                 {INT32_MIN, -1, INT32_MIN}, {INT32_MIN + 1, INT32_MIN, INT32_MIN},
                 {INT32_MAX, INT32_MIN, -1}, {5, -7, -2}};
    for (auto c : cases) {
        ActorData d;
        d.level = c.from;
        d.ChangeLevel(c.by);
        EXPECT_EQ(d.level, c.to) << c.from << " + " << c.by;
    }
    // From INT32_MIN the way to zero is 2147483648, one more than the type can hold, so a
    // saturated change may stop at -1. That is why the check allows a distance of 1.
    for (std::int32_t from : {INT32_MAX, INT32_MIN, -3, 0, 70}) {
        ActorData d;
        d.level = from;
        d.ChangeLevelToZero();
        // Widened first, because the absolute value of INT32_MIN does not fit in 32 bits.
        EXPECT_LE(std::abs(static_cast<long long>(d.level)), 1) << from;
    }
}

TEST(ActorDataTest, SlotsAndTowerRangeFollowPowerBands) {
    // The cases sit on both sides of each edge: one slot up to 9, two from 10 to 29, three from
    // 30, with the range growing by 0.5 per band.
    struct Case {
        int level, points;
        float range;
    } cases[] = {{0, 1, 1.3f},  {9, 1, 1.3f},  {10, 2, 1.8f},
                 {29, 2, 1.8f}, {30, 3, 2.3f}, {64, 3, 2.3f}};
    for (auto c : cases) {
        ActorData d;
        d.level = c.level;
        EXPECT_EQ(d.GetPointCount(), c.points) << c.level;
        EXPECT_FLOAT_EQ(d.GetTowerAttackRange(), c.range) << c.level;
    }
}

TEST(ActorDataTest, PredicatesByOwnerAndType) {
    // An unowned camp has slots for lines but neither grows nor sends; the same camp with an owner
    // does both. A tower creates children without growing by itself and has no slots.
    struct Case {
        ActorType type;
        ActorGroupType owner;
        bool autoLevelUp, createChild, aiPlayer, hasPoint;
    } cases[] = {
        {ActorType::Building_Camp, ActorGroupType::None, false, false, false, true},
        {ActorType::Building_Camp, ActorGroupType::Player, true, true, false, true},
        {ActorType::Building_Tank, ActorGroupType::AI_A, true, true, true, true},
        {ActorType::Building_Tower, ActorGroupType::AI_C, false, true, true, false},
        {ActorType::Barrier_Stone, ActorGroupType::AI_A, false, false, false, false},
        {static_cast<ActorType>(33), ActorGroupType::Player, false, false, false,
         false},  // barrier by range
    };
    for (auto c : cases) {
        ActorData d;
        d.actorType = c.type;
        d.actorGroupType = c.owner;
        EXPECT_EQ(d.CanAutoLevelUp(), c.autoLevelUp) << static_cast<int>(c.type);
        EXPECT_EQ(d.CanCreateChild(), c.createChild) << static_cast<int>(c.type);
        EXPECT_EQ(d.IsAIPlayer(), c.aiPlayer) << static_cast<int>(c.type);
        EXPECT_EQ(d.HasPoint(), c.hasPoint) << static_cast<int>(c.type);
    }
}

TEST(ActorDataTest, CopyCarriesFieldsButNoSubscribers) {
    ActorData d;
    d.actorID = 7;
    d.level = 12;
    d.levelMax = 40;
    d.actorPos = {1, 2, 3};
    int calls = 0;
    d.OnLevelChanged.Add([&] { ++calls; });
    // The listener above stays with the original, so changing the copy must neither call it nor
    // move the original's level from 12.
    auto c = d.Copy();
    EXPECT_EQ(c->actorID, 7);
    EXPECT_EQ(c->levelMax, 40);
    EXPECT_EQ(c->actorPos, (engine::Vec3{1, 2, 3}));
    EXPECT_TRUE(c->OnLevelChanged.Empty());
    c->ChangeLevel(5);
    EXPECT_EQ(d.level, 12);
    EXPECT_EQ(calls, 0);
}

// The numbers level files store, written out apart from the enums: the names table
// must list exactly these.
TEST(ActorDataTest, TheNamesTableListsEveryStoredTypeAndOwnerOnce) {
    const std::set<int> storedTypes = {0, 1, 2, 20, 21, 22, 23, 24, 25, 30, 31, 40, 41};
    const std::set<int> storedOwners = {0, 1, 2, 3, 4};
    // Runs past both ends of the stored numbers and through the gaps between them, such as 3 to
    // 19, so an extra entry is caught as well as a missing one.
    for (int v = -1; v <= 64; ++v) {
        EXPECT_EQ(IsDefinedValue(ActorType{}, v), storedTypes.count(v) == 1) << v;
        EXPECT_EQ(IsDefinedValue(ActorGroupType{}, v), storedOwners.count(v) == 1) << v;
    }
    // The loop above cannot see a value listed twice; comparing the sizes can.
    EXPECT_EQ(std::size(ActorTypeNames), storedTypes.size());
    EXPECT_EQ(std::size(ActorGroupTypeNames), storedOwners.size());
    std::set<std::string> names;
    for (const auto& [type, name] : ActorTypeNames) {
        // The insert reports false for a name already in the set.
        EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
        EXPECT_STREQ(ActorTypeName(type), name);
        EXPECT_EQ(engine::ValueOf(ActorTypeNames, name), type) << name;
    }
    for (const auto& [owner, name] : ActorGroupTypeNames) {
        EXPECT_STREQ(ActorGroupTypeName(owner), name);
        EXPECT_EQ(engine::ValueOf(ActorGroupTypeNames, name), owner) << name;
    }
    // 7 and 9 are in neither list of stored numbers, so the lookup has to fall back to a fixed
    // text.
    EXPECT_STREQ(ActorTypeName(static_cast<ActorType>(7)), "Unknown");
    EXPECT_STREQ(ActorGroupTypeName(static_cast<ActorGroupType>(9)), "Unknown");
    EXPECT_FALSE(engine::ValueOf(ActorTypeNames, "building_camp")) << "names are matched exactly";
}

TEST(ActorConfigTest, ShippedTuningCoversEveryTypeBandAndLineCount) {
    TestWorld tw;
    const auto& cfg = ActorConfig::Instance();
    EXPECT_FALSE(tw.Logged(engine::LogType::Error, "ActorConfig"));
    for (ActorType t : {ActorType::Building_Camp, ActorType::Building_Tank}) {
        // Both edges of each power band, plus 200, far above the rest, which shows that the top
        // band has no upper end.
        for (int level : {0, 5, 9, 10, 29, 30, 64, 200}) {
            for (int lines = 1; lines <= 3; ++lines) {
                EXPECT_GT(cfg.GetCreateChildTime(t, level, ActorGroupType::AI_A, lines), 0.f)
                    << ActorTypeName(t) << level;
            }
        }
        for (ActorGroupType g : {ActorGroupType::Player, ActorGroupType::AI_A, ActorGroupType::AI_B,
                                 ActorGroupType::AI_C}) {
            EXPECT_NE(cfg.GetChildSpriteDatas(g, t), nullptr);
        }
        // One row is expected for each possible slot count, 1 to 3.
        for (int p = 1; p <= 3; ++p) EXPECT_NE(cfg.GetBuildingLevelInfoData(t, p), nullptr);
    }
    // One level from each band; a tower is asked for with no owner and no lines.
    for (int level : {0, 10, 30}) {
        EXPECT_GT(cfg.GetCreateChildTime(ActorType::Building_Tower, level, ActorGroupType::None, 0),
                  0.f);
    }
    EXPECT_EQ(cfg.GetCreateChildTime(ActorType::Barrier_Wood, 5, ActorGroupType::AI_A, 1), 0.f)
        << "no row: 0";
    // Stops the test on a missing entry, since the next line reads through the pointer.
    ASSERT_NE(cfg.GetBuildingSprites(ActorType::Building_Camp, ActorGroupType::AI_B), nullptr);
    EXPECT_EQ(cfg.GetBuildingSprites(ActorType::Building_Camp, ActorGroupType::AI_B)->size(), 3u);
}

}  // namespace
