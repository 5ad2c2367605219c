#pragma once
#include <vector>

namespace engine {
class Audio;
}

// The game's clips and music tracks, made by code, by the names the audio log uses.
struct GameClips {
    static constexpr const char* ShowDialog = "show dialog";
    static constexpr const char* ButtonTap = "button tap";
    static constexpr const char* ClickUI = "click UI";
    static constexpr const char* Victory = "victory";
    static constexpr const char* Fail = "fail";
    static constexpr const char* Coin = "coin";
    static constexpr const char* FrozenFire = "frozen fire";
    static constexpr const char* FrozenHit = "frozen hit";
    static constexpr const char* BombFire = "bomb fire";
    static constexpr const char* BombHit = "bomb hit";
    static constexpr const char* Intensify = "intensify";
    static constexpr const char* Lightning = "lightning";
    static constexpr const char* PlayerLevelUp = "player level up";
    // One track per scene.
    static constexpr const char* LoadingTheme = "loading theme";
    static constexpr const char* BattleTheme = "battle theme";

    // Registers every clip's maker; nothing is synthesised until an output asks.
    static void Register(engine::Audio& audio);
};
