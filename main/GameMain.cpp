#include "main/GameMain.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "BuildInfo.h"
#include "app/App.h"
#include "engine/Engine.h"
#include "engine/MainLoop.h"
#include "framework/StaticReset.h"
#include "main/GameOptions.h"
#include "platform/EventLogFile.h"
#include "scenes/GameScenes.h"

namespace fs = std::filesystem;

fs::path UserDataFolder(const std::string& saveFlag) {
    if (!saveFlag.empty()) return fs::path(saveFlag);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / LINEHOLDS_GAME_NAME;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / LINEHOLDS_GAME_NAME;
    return fs::current_path() / ("." LINEHOLDS_GAME_NAME);
}

namespace {

fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path();
}

std::string FileTimeStamp(const engine::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                  t.Second());
    return buf;
}

}  // namespace

namespace {

// Writes the whole text to a temporary file and renames it into place.
bool WriteFileAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int GameMain(int argc, char** argv) {
    GameOptions opt;
    CLI::App cli{LINEHOLDS_GAME_TITLE " - a real-time strategy puzzle game", "game"};
    cli.set_version_flag("--version", std::string(LINEHOLDS_GAME_TITLE " ") + LINEHOLDS_VERSION);
    cli.add_flag("--headless", opt.headless, "Play without a window on a fixed-step clock and print a JSON report");
    cli.add_option("--data", opt.dataDir, "Asset folder to load the game's data from");
    cli.add_option("--save", opt.saveDir,
                   "Folder for saves (default $XDG_DATA_HOME/" LINEHOLDS_GAME_NAME "; headless runs keep nothing without it)");
    cli.add_flag("--reset-save", opt.resetSave, "Forget every stored setting before starting");
    int level = 0;
    auto* levelOpt = cli.add_option("--level", level, "Level to play (also stored as the level to play next)")
                         ->check(CLI::Range(1, 1000000));
    cli.add_option("--level-file", opt.battle.levelFile, "Headless: a level file to play instead of the shipped one");
    std::string buttons;
    for (const char* const* b = kScriptButtons; *b; ++b) buttons += std::string(buttons.empty() ? "" : ", ") + *b;
    cli.add_option("--script", opt.battle.script,
                   "Headless: a JSON script of steps: drag, swipe, prop (101, 102, 103) and button, one of: " + buttons);
    cli.add_flag("--autoplay", opt.battle.autoplay, "Headless: a built-in player bot plays");
    std::uint32_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--fps", opt.battle.fps, "Headless: frames per second of the fixed-step clock (default 60)")
        ->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--max-seconds", opt.battle.maxSeconds, "Headless: battle seconds before the run stops (default 300)")
        ->check(CLI::Range(0.0, 1e7));
    cli.add_option("--report", opt.report, "Headless: where to write the report (- for standard output)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*levelOpt) opt.battle.level = level;
    if (*seedOpt) opt.battle.seed = seed;
    if (!opt.headless) {
        std::fprintf(stderr, "game: the desktop window is not built yet; run with --headless\n");
        return 1;
    }

    const fs::path exeDir = ExecutableDir(argv[0]);
    auto roots = engine::Resources::DefaultRoots(opt.dataDir, exeDir);
    std::error_code ec;
    if (!opt.dataDir.empty() && !fs::is_directory(opt.dataDir, ec)) {
        std::fprintf(stderr, "game: the asset folder '%s' does not exist; point --data at the game's assets folder\n",
                     opt.dataDir.c_str());
        return 2;
    }
    bool anyRoot = false;
    for (auto& r : roots) anyRoot = anyRoot || fs::is_directory(r, ec);
    if (!anyRoot) {
        std::fprintf(stderr, "game: no asset folder found (looked in");
        for (auto& r : roots) std::fprintf(stderr, " %s", r.c_str());
        std::fprintf(stderr, "); point --data at the game's assets folder\n");
        return 2;
    }

    engine::EngineConfig config;
    config.clock = std::make_unique<engine::FakeClock>();
    config.dataRoots = roots;
    engine::Engine eng(std::move(config));

    if (!opt.saveDir.empty()) {
        const fs::path dataFolder = UserDataFolder(opt.saveDir);
        auto store = engine::SqliteSettingsStore::Open(dataFolder / "settings.db", eng.log(), FileTimeStamp(eng.time().Now()));
        if (store) {
            if (opt.resetSave) store->DeleteAll();
            eng.SetSettings(std::move(store));
        } else {
            // Play on with settings in memory rather than not at all; the error line says why.
            std::fprintf(stderr, "game: settings in %s are unavailable; this run will not be saved\n", dataFolder.c_str());
        }
        platform::EventLogFile::SetFolder(dataFolder);
    }

    RegisterGameContent(eng.world());
    App::Instance();
    int exitCode = 0;
    {
        HeadlessRunner runner(eng);
        std::string error;
        if (!runner.Prepare(opt.battle, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            exitCode = 2;
        } else {
            runner.Run();
            const std::string text = runner.Report().dump(2) + "\n";
            if (opt.report == "-") {
                std::fwrite(text.data(), 1, text.size(), stdout);
            } else if (!WriteFileAtomically(opt.report, text)) {
                std::fprintf(stderr, "game: cannot write the report to %s\n", opt.report.c_str());
                exitCode = 1;
            }
        }
    }
    eng.Shutdown();
    Tessel::StaticReset::ResetAll();
    platform::EventLogFile::SetFolder({});
    return exitCode;
}
