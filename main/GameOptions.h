#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Command-line options of the game program.
struct GameOptions {
    bool headless = false;
    std::string dataDir;  // asset folder override
    std::string saveDir;  // user data folder override
    std::uint32_t seed = 0;
    bool seedGiven = false;
    double fps = 60;
    int frames = 10;      // frames a bare headless run plays
    bool resetSave = false;
};

// The user's data folder: --save, else $XDG_DATA_HOME/<game>, else ~/.local/share/<game>.
std::filesystem::path UserDataFolder(const std::string& saveFlag);
