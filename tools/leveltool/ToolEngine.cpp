/*
 * Sets up an engine for one tool run, loads levels into its Game scene and takes it all down
 * again. The static state of the process is reset before the engine is built and again during
 * teardown, so two instances must not overlap in one process. LoadBattle can be called once the
 * constructor is done; it hands the level to the resources as an override instead of reading a
 * game file.
 */
#include "tools/leveltool/ToolEngine.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "framework/ConfigIO.h"
#include "framework/StaticReset.h"
#include "scenes/GameScenes.h"

namespace fs = std::filesystem;

ToolEngine::ToolEngine(std::vector<fs::path> dataRoots, engine::Screen screen) {
    // Whatever an earlier run left behind (singletons, cached assets) must not leak in.
    Tessel::StaticReset::ResetAll();
    engine::EngineConfig config;
    config.clock = std::make_unique<engine::FakeClock>();
    config.dataRoots = std::move(dataRoots);
    config.echoLog = false;
    _engine = std::make_unique<engine::Engine>(std::move(config));
    _engine->screen() = screen;
    RegisterGameContent(_engine->world());
    App::Instance();
}

ToolEngine::~ToolEngine() {
    // Shutdown comes first, while the singletons still exist, and the engine object is freed only
    // after the static reset, so code run by that reset can still reach it.
    _engine->Shutdown();
    Tessel::StaticReset::ResetAll();
    _engine.reset();
}

bool ToolEngine::LoadBattle(const std::string& levelText, int levelID) {
    // The game plays only levels without a bad actor; the checker looks at the actors
    // the loader keeps, so it is given those alone.
    std::string kept = levelText;
    // Text that does not parse is passed on unchanged; otherwise the level is written anew from
    // the parsed actors.
    if (auto config = LevelLoader::ParseLevelConfig(levelText,
                                                    "Level/" + std::to_string(levelID) + ".json")) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& data : config->levelActorDatas) list.push_back(ToJson(*data));
        kept = nlohmann::json{{"levelID", config->levelID}, {"levelActorDatas", list}}.dump();
    }
    _engine->resources().SetOverride("Level/" + std::to_string(LevelLoader::FixLevelID(levelID)),
                                     kept);
    // The override and the level number are both in place before the scene loads.
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(levelID);
    _engine->world().LoadSceneNow("Game");
    _engine->Tick();
    return !App::Instance().GetSystem<ActorSystem>().NowLevelActors().empty();
}

std::vector<fs::path> ToolEngine::DataRoots(const std::string& dataFlag) {
    std::error_code ec;
    // This link names the running binary on Linux. If it cannot be read, the current folder stands
    // in for the binary's own.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return engine::Resources::DefaultRoots(dataFlag, ec ? fs::current_path() : self.parent_path());
}
