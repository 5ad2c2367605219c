#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/ActorTypes.h"
#include "engine/Math.h"

// How the map repeats itself.
enum class LevelSymmetry { None, Mirror, Point };

// The knobs of a candidate layout. Powers are inclusive ranges.
struct GenerateParams {
    int levelID = 11;
    std::uint32_t seed = 1;
    int playerBuildings = 1;
    int playerPower = 10;
    int opponents = 1;  // 0 to 3 computer opponents, one base each
    int opponentPower = 10;
    int opponentBuildings = 1;  // per opponent
    float aiWait = 3;           // seconds before the computer moves
    int neutrals = 3;
    int neutralPowerMin = 5, neutralPowerMax = 15;
    int tanks = 0;        // neutral tanks
    int enemyTanks = 0;   // tanks of the opponents, near their bases
    int towers = 0;       // neutral towers
    int enemyTowers = 0;  // towers of the opponents
    int towerPowerMin = 5, towerPowerMax = 12;
    int walls = 0;                 // barrier walls
    int wallMin = 3, wallMax = 5;  // pieces per wall
    LevelSymmetry symmetry = LevelSymmetry::None;
};

// One actor of a generated layout.
struct GeneratedActor {
    int actorID = 0;
    ActorType type = ActorType::Building_Camp;
    ActorGroupType owner = ActorGroupType::None;
    int level = 0;
    float beginWaitTime = 0;
    engine::Vec2 pos;
    int levelMax = 64;
};

struct GeneratedLevel {
    int levelID = 0;
    std::vector<GeneratedActor> actors;
    std::string ToJson() const;  // the level file's text, one actor per line
};

// Places the actors at random within the battlefield, keeping them apart. The
// result is a candidate: the caller checks it (reachability above all) and asks
// again with another seed when it fails.
GeneratedLevel GenerateLayout(const GenerateParams& params);

bool ParseSymmetry(const std::string& text, LevelSymmetry& out);
