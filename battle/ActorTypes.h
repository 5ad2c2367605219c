#pragma once
#include <cstdint>

#include "engine/EnumNames.h"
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

// Every actor type and owner with its name, in the order of the enums.
inline constexpr engine::EnumName<ActorType> ActorTypeNames[] = {
    {ActorType::Building_Camp, "Building_Camp"},
    {ActorType::Building_Tower, "Building_Tower"},
    {ActorType::Building_Tank, "Building_Tank"},
    {ActorType::Barrier_Tree_One, "Barrier_Tree_One"},
    {ActorType::Barrier_Tree_One_Shadow, "Barrier_Tree_One_Shadow"},
    {ActorType::Barrier_Tree_Two, "Barrier_Tree_Two"},
    {ActorType::Barrier_Tree_Two_Shadow, "Barrier_Tree_Two_Shadow"},
    {ActorType::Barrier_Tree_Three, "Barrier_Tree_Three"},
    {ActorType::Barrier_Tree_Three_Shadow, "Barrier_Tree_Three_Shadow"},
    {ActorType::Barrier_Wood, "Barrier_Wood"},
    {ActorType::Barrier_Wood_Shadow, "Barrier_Wood_Shadow"},
    {ActorType::Barrier_Stone, "Barrier_Stone"},
    {ActorType::Barrier_Stone_Shadow, "Barrier_Stone_Shadow"},
};
inline constexpr engine::EnumName<ActorGroupType> ActorGroupTypeNames[] = {
    {ActorGroupType::None, "None"}, {ActorGroupType::Player, "Player"},
    {ActorGroupType::AI_A, "AI_A"}, {ActorGroupType::AI_B, "AI_B"},
    {ActorGroupType::AI_C, "AI_C"},
};

constexpr bool IsDefinedValue(ActorType, int v) {
    return engine::IsListed(ActorTypeNames, v);
}
constexpr bool IsDefinedValue(ActorGroupType, int v) {
    return engine::IsListed(ActorGroupTypeNames, v);
}
constexpr bool IsDefinedValue(ActorAIType, int v) {
    return v >= 0 && v <= 2;
}
constexpr bool IsDefinedValue(ActorState, int v) {
    return v >= 0 && v <= 4;
}
constexpr bool IsDefinedValue(ActorRelationType, int v) {
    return v >= 0 && v <= 2;
}

// Barriers are told by their value range, not by the listed members.
constexpr bool IsBarrierType(ActorType t) {
    const auto v = static_cast<std::int32_t>(t);
    return v >= 20 && v <= 41;
}

const char* ActorTypeName(ActorType t);
const char* ActorGroupTypeName(ActorGroupType g);
