#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/ActorTypes.h"
#include "engine/Event.h"
#include "engine/Math.h"

// One actor placed on a level. A battle plays on copies, so level assets never change.
class ActorData {
public:
    std::int32_t actorID = 0;
    ActorType actorType = ActorType::Building_Camp;
    ActorGroupType actorGroupType = ActorGroupType::None;
    ActorAIType actorAIType = ActorAIType::None;
    std::int32_t level = 0;
    float beginWaitTime = 0;
    engine::Vec3 actorPos;
    std::int32_t levelMax = 64;

    // Runtime only: not stored, not copied.
    engine::Event<> OnLevelChanged;
    engine::Event<> OnViewUpChanged;  // level rose to exactly 10, 20 or 30

    bool IsBarrier() const { return IsBarrierType(actorType); }
    bool HasLevel() const { return !IsBarrier(); }
    bool HasPoint() const { return !IsBarrier() && actorType != ActorType::Building_Tower; }
    bool CanAutoLevelUp() const {
        return actorGroupType != ActorGroupType::None && !IsBarrier() &&
               actorType != ActorType::Building_Tower;
    }
    bool CanCreateChild() const { return actorGroupType != ActorGroupType::None && !IsBarrier(); }
    bool IsAIPlayer() const { return static_cast<int>(actorGroupType) >= 2 && !IsBarrier(); }
    bool IsMax() const { return level >= levelMax; }

    // Line slots: 1 below power 10, 2 from 10 to 29, 3 from 30.
    // Lines a building may have laid at once, by its power; never above MaxPointCount.
    int GetPointCount() const;
    static constexpr int MaxPointCount = 3;
    float GetTowerAttackRange() const;
    void ChangeLevel(int count);
    void ChangeLevelToZero() { ChangeLevel(level == INT32_MIN ? INT32_MAX : -level); }
    void FixLevel();
    std::shared_ptr<ActorData> Copy() const;

    template <class IO>
    void Fields(IO& io) {
        io.Field("actorID", actorID);
        io.Field("actorType", actorType);
        io.Field("actorGroupType", actorGroupType);
        io.Field("actorAIType", actorAIType);
        io.Field("level", level);
        io.Field("beginWaitTime", beginWaitTime);
        io.Field("actorPos", actorPos);
        io.Field("levelMax", levelMax);
    }
};

// One level asset ("Level/<n>"): its actors in creation order.
struct LevelConfig {
    std::int32_t levelID = 0;
    std::vector<std::shared_ptr<ActorData>> levelActorDatas;
};

// The runtime record of one troop, taken from its sender when it leaves.
struct ActorChildData {
    ActorGroupType groupType = ActorGroupType::None;
    ActorType actorType = ActorType::Building_Camp;
    float moveSpeed = 1.8f;
    std::int32_t attack = 1;
    std::int32_t life = 1;
    std::int32_t addToOur = 1;
};

// Local positions of a building's lit slot markers when `pointCount` are lit.
struct PointWithPosData {
    std::int32_t pointCount = 0;
    std::vector<engine::Vec3> pointPoss;
};
