#pragma once
#include <optional>
#include <string>

#include "battle/ActorData.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
}

// Turns a level asset into actors under `actorRoot`.
class LevelLoader : public engine::Component {
public:
    engine::GameObject* actorRoot = nullptr;

    // Leaves the battlefield as it is when the level has no usable asset.
    void LoadLevel(int levelID);
    void LoadLevel(const LevelConfig& config);
    static int FixLevelID(int levelID);
    static std::optional<LevelConfig> LoadLevelConfig(int levelID);
    void ClearLevelObjs();

    // Reads a level file. Bad actors are logged (naming the file and the actor) and
    // skipped; a file that is not a level at all gives nothing.
    static std::optional<LevelConfig> ParseLevelConfig(const std::string& text,
                                                       const std::string& fileName);
};
