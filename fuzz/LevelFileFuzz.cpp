// Level files: the strict reading the game plays from and the tolerant one the level
// tool checks with. Whatever the strict reading accepts must lie within the limits.
#include <cstdlib>

#include "FuzzSupport.h"
#include "battle/LevelLoader.h"
#include "engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngine();
    const std::string text = fuzz::Text(data, size);
    std::string error;
    if (auto level = LevelLoader::ParseLevelFile(text, "fuzz.json", error)) {
        if (level->levelActorDatas.size() > LevelLimits::MaxActors) std::abort();
        for (const auto& actor : level->levelActorDatas) {
            if (actor->level < 0 || actor->level > LevelLimits::MaxPower) std::abort();
            if (!(actor->beginWaitTime >= 0)) std::abort();
        }
    } else if (error.empty()) {
        std::abort();  // a refused file always says why
    }
    LevelLoader::ParseLevelConfig(text, "fuzz.json");
    fuzz::ResetBetweenInputs();
    return 0;
}
