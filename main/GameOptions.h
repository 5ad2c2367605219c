#pragma once
#include <filesystem>
#include <string>

#include "main/HeadlessRunner.h"

// Command-line options of the game program.
struct GameOptions {
    bool headless = false;
    std::string dataDir;  // asset folder override
    std::string saveDir;  // user data folder override
    std::string report = "-";
    bool resetSave = false;
    HeadlessOptions battle;
};

// The user's data folder: --save, else $XDG_DATA_HOME/<game>, else ~/.local/share/<game>.
std::filesystem::path UserDataFolder(const std::string& saveFlag);
