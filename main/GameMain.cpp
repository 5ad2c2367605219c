#include "main/GameMain.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "BuildInfo.h"
#include "app/App.h"
#include "engine/Engine.h"
#include "engine/MainLoop.h"
#include "framework/StaticReset.h"
#include "main/GameOptions.h"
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

int GameMain(int argc, char** argv) {
    GameOptions opt;
    CLI::App cli{LINEHOLDS_GAME_TITLE " - a real-time strategy puzzle game", "game"};
    cli.set_version_flag("--version", std::string(LINEHOLDS_GAME_TITLE " ") + LINEHOLDS_VERSION);
    cli.add_flag("--headless", opt.headless, "Run without a window on a fixed-step clock");
    cli.add_option("--data", opt.dataDir, "Asset folder to load the game's data from");
    cli.add_option("--save", opt.saveDir, "Folder for saves and logs (default $XDG_DATA_HOME/" LINEHOLDS_GAME_NAME ")");
    cli.add_option("--seed", opt.seed, "Seed of the random generator")->each([&](const std::string&) { opt.seedGiven = true; });
    cli.add_option("--fps", opt.fps, "Frames per second of the headless clock")->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--frames", opt.frames, "Frames a bare headless run plays")->check(CLI::Range(1, 1000000));
    cli.add_flag("--reset-save", opt.resetSave, "Forget every stored setting before starting");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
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
    if (opt.headless) config.clock = std::make_unique<engine::FakeClock>();
    config.dataRoots = roots;
    config.seed = opt.seed;
    engine::Engine eng(std::move(config));

    const fs::path dataFolder = UserDataFolder(opt.saveDir);
    auto store = engine::SqliteSettingsStore::Open(dataFolder / "settings.db", eng.log(), FileTimeStamp(eng.time().Now()));
    if (store) {
        if (opt.resetSave) store->DeleteAll();
        eng.SetSettings(std::move(store));
    } else {
        // Play on with settings in memory rather than not at all; the error line says why.
        std::fprintf(stderr, "game: settings in %s are unavailable; this run will not be saved\n", dataFolder.c_str());
    }

    RegisterGameContent(eng.world());
    eng.world().LoadSceneNow("Loading");

    engine::HeadlessDriver driver(opt.fps);
    const std::int64_t frames = engine::RunMainLoop(eng, driver, opt.frames);
    if (opt.seedGiven) eng.random().InitState(opt.seed);

    const bool rootBuilt = App::HasInstance() && App::Instance().IsBasicComponentLoaded();
    std::printf("{\"game\": \"%s\", \"version\": \"%s\", \"frames\": %lld, \"scene\": \"%s\", \"appRoot\": %s, "
                "\"systems\": %zu, \"settings\": \"%s\", \"errors\": %zu}\n",
                LINEHOLDS_GAME_NAME, LINEHOLDS_VERSION, static_cast<long long>(frames),
                eng.world().ActiveSceneName().c_str(), rootBuilt ? "true" : "false",
                App::HasInstance() ? App::Instance().SystemGroup().Count() : 0u,
                (dataFolder / "settings.db").c_str(), eng.log().Count(engine::LogType::Error));
    eng.Shutdown();
    Tessel::StaticReset::ResetAll();
    return rootBuilt ? 0 : 1;
}
