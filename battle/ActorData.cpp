#include "engine/GameObject.h"
#include "battle/ActorData.h"

#include <algorithm>
#include <climits>
#include <cstdint>

int ActorData::GetPointCount() const {
    if (level < 10) return 1;
    if (level < 30) return 2;
    return 3;
}

float ActorData::GetTowerAttackRange() const {
    if (level < 10) return 1.3f;
    if (level < 30) return 1.8f;
    return 2.3f;
}

void ActorData::ChangeLevel(int count) {
    // Saturates rather than wraps: a power at the edge of its range stays at the edge.
    level = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(level) + count, INT32_MIN, INT32_MAX));
    OnLevelChanged.Invoke();
    if (count > 0 && (level == 10 || level == 20 || level == 30)) OnViewUpChanged.Invoke();
}

void ActorData::FixLevel() { level = std::clamp(level, 0, std::max(0, levelMax)); }

std::shared_ptr<ActorData> ActorData::Copy() const {
    auto c = std::make_shared<ActorData>();
    c->actorID = actorID;
    c->actorType = actorType;
    c->actorGroupType = actorGroupType;
    c->actorAIType = actorAIType;
    c->level = level;
    c->actorPos = actorPos;
    c->beginWaitTime = beginWaitTime;
    c->levelMax = levelMax;
    return c;
}

const char* ActorTypeName(ActorType t) {
    switch (t) {
        case ActorType::Building_Camp: return "Building_Camp";
        case ActorType::Building_Tower: return "Building_Tower";
        case ActorType::Building_Tank: return "Building_Tank";
        case ActorType::Barrier_Tree_One: return "Barrier_Tree_One";
        case ActorType::Barrier_Tree_One_Shadow: return "Barrier_Tree_One_Shadow";
        case ActorType::Barrier_Tree_Two: return "Barrier_Tree_Two";
        case ActorType::Barrier_Tree_Two_Shadow: return "Barrier_Tree_Two_Shadow";
        case ActorType::Barrier_Tree_Three: return "Barrier_Tree_Three";
        case ActorType::Barrier_Tree_Three_Shadow: return "Barrier_Tree_Three_Shadow";
        case ActorType::Barrier_Wood: return "Barrier_Wood";
        case ActorType::Barrier_Wood_Shadow: return "Barrier_Wood_Shadow";
        case ActorType::Barrier_Stone: return "Barrier_Stone";
        case ActorType::Barrier_Stone_Shadow: return "Barrier_Stone_Shadow";
    }
    return "Unknown";
}

const char* ActorGroupTypeName(ActorGroupType g) {
    switch (g) {
        case ActorGroupType::None: return "None";
        case ActorGroupType::Player: return "Player";
        case ActorGroupType::AI_A: return "AI_A";
        case ActorGroupType::AI_B: return "AI_B";
        case ActorGroupType::AI_C: return "AI_C";
    }
    return "Unknown";
}
