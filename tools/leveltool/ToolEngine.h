#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"

namespace engine {
class Engine;
}

// A fresh engine on the fake clock with the game's content and application root,
// torn down completely when it goes, so that every check or play starts alike.
class ToolEngine {
public:
    // `screen` is the view in pixels that gestures and the camera work in.
    explicit ToolEngine(std::vector<std::filesystem::path> dataRoots, engine::Screen screen = {});
    ~ToolEngine();
    ToolEngine(const ToolEngine&) = delete;
    ToolEngine& operator=(const ToolEngine&) = delete;

    engine::Engine& engine() { return *_engine; }

    // Loads a level's text into the Game scene as level `levelID`, without starting
    // the battle. False when the level left the battlefield empty.
    bool LoadBattle(const std::string& levelText, int levelID);

    // Where the tool finds the game's assets: --data if given, else the folders the
    // game itself looks in.
    static std::vector<std::filesystem::path> DataRoots(const std::string& dataFlag);

private:
    std::unique_ptr<engine::Engine> _engine;
};
