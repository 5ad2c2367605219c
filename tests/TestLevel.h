#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/ActorTypes.h"

// Shorthands for the tables of actors that tests write (`using namespace actors;`). Not
// global: the game's own enums have members of these names.
namespace actors {
inline constexpr auto Camp = ActorType::Building_Camp;
inline constexpr auto Tank = ActorType::Building_Tank;
inline constexpr auto Tower = ActorType::Building_Tower;
inline constexpr auto Tree = ActorType::Barrier_Tree_One;
inline constexpr auto Stone = ActorType::Barrier_Stone;
inline constexpr auto Neutral = ActorGroupType::None;
inline constexpr auto Player = ActorGroupType::Player;
inline constexpr auto AiA = ActorGroupType::AI_A;
inline constexpr auto AiB = ActorGroupType::AI_B;
}  // namespace actors

// One actor of a test level.
struct ActorSpec {
    int id;
    ActorType type;
    ActorGroupType owner;
    int level;
    float x, y;
    int levelMax = 64;
    float beginWaitTime = 1000;      // computer buildings sleep unless a test wakes them
    nlohmann::json extra = nullptr;  // more fields written as they are (an unknown one, say)
};

// The text of a level file holding these actors, every field written as the game's
// level files write them.
std::string LevelJson(int levelID, const std::vector<ActorSpec>& actors);
