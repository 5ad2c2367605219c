/*
 * Describes the battle's tuning asset as plain structs, each listing its stored members in a
 * Fields template. The same Fields serves whatever IO type is passed in, and the bounds given
 * there are where the value ranges are enforced. ActorConfig is the root: its four tables hold the
 * other structs, and its getters search them by key. A member left out of Fields keeps its
 * default, because nothing else here connects it to the asset.
 */
#pragma once
#include <string>
#include <vector>

#include "battle/ActorTypes.h"
#include "battle/LevelLoader.h"
#include "engine/Math.h"
#include "framework/ScriptableSingleton.h"

// Ranges of the tuning values, checked as the asset is read: anything outside is a
// broken asset, not a tuning.
inline constexpr float MaxScore = 1000.f;
// Upper bound for both growth and production times, one hour.
inline constexpr float MaxSeconds = 3600.f;
inline constexpr float MinInterval = 0.01f;
inline constexpr std::int32_t MaxTroopStat = 1000;  // a troop's life, attack and reinforcement
inline constexpr float MaxLocalOffset = 10.f;       // map units around a building
// Keeps a building's collider box from having a side of zero or less.
inline constexpr float MinBoxSide = 0.01f;

// The default score of 1 belongs to a row that exists; GetRelationScore gives 0 for a relation
// that has no row.
struct ActorRelationScore {
    ActorRelationType relationType = ActorRelationType::Neutral;
    float score = 1;
    template <class IO>
    void Fields(IO& io) {
        io.Field("relationType", relationType);
        io.Field("score", score, 0.f, MaxScore);
    }
};

struct ActorBuildingSpriteData {
    ActorGroupType groupType = ActorGroupType::None;
    std::vector<std::string> sprites;  // one per slot count: index 0 for 1 slot
    template <class IO>
    void Fields(IO& io) {
        io.Field("groupType", groupType);
        io.Field("sprites", sprites);
    }
};

// Layout of one building type at one slot count. Rows are matched by exact pointCount, so a type
// needs a row for each count its buildings can reach, or the getters return null and the default
// position. The range 1 to 3 follows ActorData::MaxPointCount and has to change with it.
struct ActorBuildingLevelInfoData {
    std::int32_t pointCount = 1;
    engine::Vec3 levelInfoPos;
    // Offset and size share the map-unit limit of the label position, but only the offset may be
    // negative.
    engine::Vec2 boxColliderOffset;
    engine::Vec2 boxColliderSize{1, 1};
    template <class IO>
    void Fields(IO& io) {
        io.Field("pointCount", pointCount, 1, 3);
        io.Field("levelInfoPos", levelInfoPos, -MaxLocalOffset, MaxLocalOffset);
        io.Field("boxColliderOffset", boxColliderOffset, -MaxLocalOffset, MaxLocalOffset);
        io.Field("boxColliderSize", boxColliderSize, MinBoxSide, MaxLocalOffset);
    }
};

// One building type. The three child values are copied into a troop's ActorChildData by
// ActorSystem::GetChildData as it is sent, so they describe the troops and not the building
// itself.
struct ActorBuildingData {
    ActorType type = ActorType::Building_Camp;
    float score = 1;
    float levelUpTime = 1;
    std::int32_t childLife = 1;
    std::int32_t childAttack = 1;
    std::int32_t childAddToOur = 1;
    std::vector<ActorBuildingSpriteData> actorBuildingSpriteDatas;
    std::vector<ActorBuildingLevelInfoData> actorBuildingLevelInfoDatas;
    template <class IO>
    void Fields(IO& io) {
        io.Field("type", type);
        io.Field("score", score, 0.f, MaxScore);
        io.Field("levelUpTime", levelUpTime, 0.f, MaxSeconds);
        io.Field("childLife", childLife, 0, MaxTroopStat);
        io.Field("childAttack", childAttack, 0, MaxTroopStat);
        io.Field("childAddToOur", childAddToOur, 0, MaxTroopStat);
        io.Field("actorBuildingSpriteDatas", actorBuildingSpriteDatas);
        io.Field("actorBuildingLevelInfoDatas", actorBuildingLevelInfoDatas);
    }
};

// The interval for one exact number of laid lines. There is no rounding to a nearby row: a count
// without its own row finds nothing.
struct ActorCreateChildWithLineData {
    std::int32_t buildingLineCount = 0;
    float createChildTime = 1;
    template <class IO>
    void Fields(IO& io) {
        io.Field("buildingLineCount", buildingLineCount, 0, 3);
        // Never 0: a zero interval sends a wave every frame.
        io.Field("createChildTime", createChildTime, MinInterval, MaxSeconds);
    }
};

// A range of building levels with both ends included. Bands are tried in order and the first that
// holds the level wins, so where 0 to 10 is followed by 10 to 20, level 10 uses the former.
struct ActorCreateChildWithLevelData {
    std::int32_t buildingLevelMin = 0;
    std::int32_t buildingLevelMax = 0;
    std::vector<ActorCreateChildWithLineData> actorCreateChildWithLineDatas;
    template <class IO>
    void Fields(IO& io) {
        io.Field("buildingLevelMin", buildingLevelMin, -LevelLimits::MaxPower,
                 LevelLimits::MaxPower);
        io.Field("buildingLevelMax", buildingLevelMax, -LevelLimits::MaxPower,
                 LevelLimits::MaxPower);
        io.Field("actorCreateChildWithLineDatas", actorCreateChildWithLineDatas);
    }
};

// One production table shared by the types it lists. A type named in two entries uses only the
// earlier one, since the lookups stop there.
struct ActorCreateChildData {
    std::vector<ActorType> types;
    std::vector<ActorCreateChildWithLevelData> actorCreateChildWithLevelDatas;
    template <class IO>
    void Fields(IO& io) {
        io.Field("types", types);
        io.Field("actorCreateChildWithLevelDatas", actorCreateChildWithLevelDatas);
    }
};

// Picture names of the troops one owner sends from one building type, split by facing. Owner and
// type must both match, with no fallback to another owner's pictures.
struct ActorChildSpriteData {
    ActorGroupType groupType = ActorGroupType::None;
    ActorType actorType = ActorType::Building_Camp;
    // LongestChildSpriteName walks these eight lists by name; a list added here must be added
    // there and in Fields, or the room reserved for troop pictures may be too short.
    std::vector<std::string> spriteBackLefts, spriteBackRights, spriteFaceLefts, spriteFaceRights,
        spriteUps, spriteDowns, spriteLefts, spriteRights;
    template <class IO>
    void Fields(IO& io) {
        io.Field("groupType", groupType);
        io.Field("actorType", actorType);
        io.Field("spriteBackLefts", spriteBackLefts);
        io.Field("spriteBackRights", spriteBackRights);
        io.Field("spriteFaceLefts", spriteFaceLefts);
        io.Field("spriteFaceRights", spriteFaceRights);
        io.Field("spriteUps", spriteUps);
        io.Field("spriteDowns", spriteDowns);
        io.Field("spriteLefts", spriteLefts);
        io.Field("spriteRights", spriteRights);
    }
};

// The battle's tuning: AI scores, growth and troop stats per type, the production
// table and the pictures per owner.
class ActorConfig : public ScriptableSingleton<ActorConfig> {
public:
    std::vector<ActorRelationScore> actorAIRelationScores;
    std::vector<ActorBuildingData> actorBuildingDatas;
    std::vector<ActorCreateChildData> actorCreateChildDatas;
    std::vector<ActorChildSpriteData> actorChildSpriteDatas;

    template <class IO>
    void Fields(IO& io) {
        io.Field("actorAIRelationScores", actorAIRelationScores);
        io.Field("actorBuildingDatas", actorBuildingDatas);
        io.Field("actorCreateChildDatas", actorCreateChildDatas);
        io.Field("actorChildSpriteDatas", actorChildSpriteDatas);
    }

    const ActorBuildingData* GetActorBuildingData(ActorType type) const;
    float GetLevelUpTime(ActorType type) const;
    float GetBuildingScore(ActorType type) const;
    float GetRelationScore(ActorRelationType relationType) const;
    const std::vector<std::string>* GetBuildingSprites(ActorType type,
                                                       ActorGroupType groupType) const;
    const ActorBuildingLevelInfoData* GetBuildingLevelInfoData(ActorType type,
                                                               int pointCount) const;
    engine::Vec3 GetBuildingLevelInfoPos(ActorType type, int pointCount) const;
    const ActorChildSpriteData* GetChildSpriteDatas(ActorGroupType groupType,
                                                    ActorType actorType) const;
    // The shortest time between two waves of that type in the production table; 0 when
    // the table has no row for it.
    float ShortestCreateChildTime(ActorType actorType) const;
    // The longest picture name of any troop, so that troops made at load keep room for
    // every picture they may take.
    std::size_t LongestChildSpriteName() const;
    // Seconds between two production waves (also a tower's firing interval).
    float GetCreateChildTime(ActorType actorType, int actorLevel, ActorGroupType actorGroupType,
                             int actorLineCount) const;
};
