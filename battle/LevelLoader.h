#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "battle/ActorData.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
}

// What a level file may hold. The loader and `leveltool check` share these, so that
// a level the tool passes always loads and no battle runs without bound: a thousand
// actors already take several milliseconds a frame.
struct LevelLimits {
    static constexpr std::size_t MaxActors = 1000;
    // level and levelMax; the top band of the production table reaches this far.
    static constexpr std::int32_t MaxPower = 100000;
    static constexpr float MaxCoordinate = 1000;  // map units from the centre, every axis
    // Seconds a computer waits before it moves; the benchmarks' sleepers wait 1e6.
    static constexpr float MaxWaitSeconds = 1e6f;
};

// Turns a level asset into actors under `actorRoot`.
class LevelLoader : public engine::Component {
public:
    engine::GameObject* actorRoot = nullptr;
    // Troops pooled at load for every building that can send them, at the least.
    static constexpr std::size_t TroopsPerSender = 8;
    // The troops of a type the battle may have under way at once, pooled at load: each
    // sender of that type with all its lines laid, sending its fastest waves down the
    // level's longest route. Never fewer than TroopsPerSender a sender.
    static std::size_t TroopsToPool(const LevelConfig& config, ActorType type);
    // Troop events (hits, arrivals) the level's senders can make in `seconds`: every
    // line of every sender at its type's fastest rate. Two opposite lines meet at most a
    // troop a side per interval, and a troop of two lives meets twice, so this bounds
    // the hits too. Pools of effects that last that long are made this large at load.
    static std::size_t TroopEventsIn(const LevelConfig& config, float seconds);
    // One actor's share of that: its lines over its type's shortest interval; 0 for an
    // actor that sends nothing.
    static double TroopEventsPerSecond(const ActorData& actor);
    static std::size_t EventsIn(double perSecond, float seconds);

    // Leaves the battlefield as it is when the level has no usable asset.
    void LoadLevel(int levelID);
    void LoadLevel(const LevelConfig& config);
    static int FixLevelID(int levelID);
    // The asset of that level (already fixed), read as ParseLevelFile does; a missing
    // or bad asset gives nothing, with one log line that says why.
    static std::optional<LevelConfig> LoadLevelConfig(int levelID);
    void ClearLevelObjs();

    // Reads a level file to play: nothing when it is not a level, holds more actors
    // than LevelLimits allows, or holds any actor the game cannot play (a field of the
    // wrong type, a value out of range, a repeated id); `error` then names the file,
    // the actor and the field. Writes no log line.
    static std::optional<LevelConfig> ParseLevelFile(const std::string& text,
                                                     const std::string& fileName,
                                                     std::string& error);
    // Reads a level file as the level tool checks it: bad actors are logged (naming the
    // file and the actor) and skipped, and the rest kept; a file that is not a level at
    // all gives nothing.
    static std::optional<LevelConfig> ParseLevelConfig(const std::string& text,
                                                       const std::string& fileName);
};
