#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "main/HeadlessRunner.h"

// A frame to save: at this many seconds of battle time, to this PNG file.
struct ScreenshotRequest {
    double at = 0;
    std::string file;
};

// Command-line options of the game program.
struct GameOptions {
    bool headless = false;
    std::string dataDir;       // asset folder override
    std::string saveDir;       // user data folder override
    std::string report = "-";  // in the window: the report of the --record battle
    std::string record;        // --record: the window's first battle as a script
    bool resetSave = false;
    bool logSaves = false;  // --log-saves: acknowledge each committed value on standard error
    HeadlessOptions battle;
    int windowWidth = 540;  // window points; in headless runs the screenshot size
    int windowHeight = 960;
    bool fullscreen = false;
    bool noSound = false;
    std::string audioLog;  // --audio-log: a JSON line per music change, effect and pulse
    std::string logFile;   // --log-file: every log line of the run
    std::string font;      // empty: the stored choice, else DejaVu Sans
    std::string language;  // --language: a language code to switch to (remembered)
    std::vector<ScreenshotRequest> screenshots;
    // --remote-config KEY=VALUE: remote feature switches set locally, as the remote
    // configuration would set them (already checked).
    std::vector<std::pair<std::string, nlohmann::json>> remoteValues;
    std::string artSheet;
    // The account server: its base URL and key file; offline plays without one.
    std::string server;
    std::string serverKeyFile;
    bool offline = false;
    // --editor: the level editor in place of the game; levels read from and saved to
    // `levelsDir` (empty: the assets' Level folder).
    bool editor = false;
    std::string levelsDir;
    // --tester: the tester tools over the window (also on with GameConfig's
    // DebugObjectsOpen); --tester-open: a tool to open at the start (see TesterOverlay).
    bool tester = false;
    std::string testerOpen;
    bool noNetwork = false;  // --no-network: the device reports no internet
    // The attribution stand-in's answer: a file of conversion data, or a media source
    // ("organic" for none); and the deferred link of the social stand-in.
    std::string conversionData;
    std::string installSource;
    std::string deepLink;
};

// The user's data folder: --save, else $XDG_DATA_HOME/<game>, else ~/.local/share/<game>.
std::filesystem::path UserDataFolder(const std::string& saveFlag);
