/*
 * Holds the rules that turn an actor's power into line slots and tower range, and the ways that
 * power changes. ChangeLevel limits the value only to the integer range; FixLevel is the step that
 * brings it between 0 and levelMax.
 */
#include "battle/ActorData.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <climits>
#include <cstdint>

int ActorData::GetPointCount() const {
    if (level < 10) return 1;
    if (level < 30) return 2;
    return MaxPointCount;
}

float ActorData::GetTowerAttackRange() const {
    if (level < 10) return 1.3f;
    if (level < 30) return 1.8f;
    return 2.3f;
}

void ActorData::ChangeLevel(int count) {
    // Saturates rather than wraps: a power at the edge of its range stays at the edge.
    level = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(level) + count, INT32_MIN, INT32_MAX));
    OnLevelChanged.Invoke();
    if (count > 0 && (level == 10 || level == 20 || level == 30)) OnViewUpChanged.Invoke();
}

void ActorData::FixLevel() {
    // The inner max keeps the bounds in order, as std::clamp requires: a levelMax of -5 gives the
    // range 0 to 0.
    level = std::clamp(level, 0, std::max(0, levelMax));
}

// Listeners stay with the source, so the copy starts with none.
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
    return engine::NameOf(ActorTypeNames, t, "Unknown");
}

const char* ActorGroupTypeName(ActorGroupType g) {
    return engine::NameOf(ActorGroupTypeNames, g, "Unknown");
}
