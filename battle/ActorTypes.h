#pragma once
#include <cstdint>

#include "framework/GameConst.h"

// The values are the ones stored in level files.
enum class ActorType : std::int32_t {
    Building_Camp = 0,
    Building_Tower = 1,
    Building_Tank = 2,
    Barrier_Tree_One = 20,
    Barrier_Tree_One_Shadow = 21,
    Barrier_Tree_Two = 22,
    Barrier_Tree_Two_Shadow = 23,
    Barrier_Tree_Three = 24,
    Barrier_Tree_Three_Shadow = 25,
    Barrier_Wood = 30,
    Barrier_Wood_Shadow = 31,
    Barrier_Stone = 40,
    Barrier_Stone_Shadow = 41,
};

// Owner of an actor; every group from AI_A up is a computer opponent.
enum class ActorGroupType : std::int32_t { None = 0, Player = 1, AI_A = 2, AI_B = 3, AI_C = 4 };

// Editor-only tag; no battle rule reads it.
enum class ActorAIType : std::int32_t { None = 0, ZDCJ = 1, YXFZ = 2 };

enum class ActorState : std::int32_t { Null = 0, Playing = 1, Pause = 2, Frozen = 3, Dead = 4 };

enum class ActorRelationType : std::int32_t { Neutral = 0, Our = 1, Enemy = 2 };

constexpr bool IsDefinedValue(ActorType, int v) {
    return v == 0 || v == 1 || v == 2 || (v >= 20 && v <= 25) || v == 30 || v == 31 || v == 40 || v == 41;
}
constexpr bool IsDefinedValue(ActorGroupType, int v) { return v >= 0 && v <= 4; }
constexpr bool IsDefinedValue(ActorAIType, int v) { return v >= 0 && v <= 2; }
constexpr bool IsDefinedValue(ActorState, int v) { return v >= 0 && v <= 4; }
constexpr bool IsDefinedValue(ActorRelationType, int v) { return v >= 0 && v <= 2; }

// Barriers are told by their value range, not by the listed members.
constexpr bool IsBarrierType(ActorType t) {
    const auto v = static_cast<std::int32_t>(t);
    return v >= 20 && v <= 41;
}

const char* ActorTypeName(ActorType t);
const char* ActorGroupTypeName(ActorGroupType g);
