/*
 * Builds the application root from a list of game systems set beforehand, and switches between the
 * battle and home scenes. The constructor seeds the random generator, creates the models and
 * records, and registers the systems last; OnDispose unregisters them. Delayed work goes through
 * JobUtils and finds its objects again when it runs.
 */
#include "app/App.h"

#include "BuildInfo.h"
#include "engine/Engine.h"
#include "framework/Dialog.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"
#include "framework/SceneElement.h"
#include "framework/StaticReset.h"
#include "services/StaticModule.h"

std::vector<GameSystemEntry>& App::GameSystems() {
    static std::vector<GameSystemEntry> systems;
    return systems;
}

void App::SetGameSystems(std::vector<GameSystemEntry> systems) {
    static bool registered = false;
    // The flag keeps repeated calls from registering a second reset callback. The callback clears
    // the flag along with the list, so the first call after a reset registers again.
    if (!registered) {
        registered = true;
        Tessel::StaticReset::Register([] {
            GameSystems().clear();
            registered = false;
        });
    }
    GameSystems() = std::move(systems);
}

App::App() {
    auto& eng = engine::Engine::Get();
    _seed = static_cast<std::uint32_t>(eng.time().Now().Millisecond());
    eng.random().InitState(_seed);
    Tessel::SceneElementManager::Instance().Init();
    eng.time().SetTargetFrameRate(60);
    // A copy, so a later SetGameSystems cannot change which unregister functions UnloadSystem runs
    // for this root.
    _systems = GameSystems();
    _systemGroup = std::make_unique<::SystemGroup>();
    _model = std::make_unique<AppModel>();
    _currencyModel = std::make_unique<AppCurrencyModel>();
    _sceneManager = std::make_unique<::SceneManager>(eng.world().ActiveSceneName());
    _gameStatic = std::make_unique<::GameStatic>();
    _remoteConfig = std::make_unique<AppRemoteConfig>();
    _localUser = std::make_unique<LocalUserData>();
    // Registering a system runs its Init at once, so the models and records above have to exist
    // first.
    InitSystem();
    Tessel::Log::InfoFormat("App instantiate. seed:{0},version:{1},day:{2}", _seed,
                            LINEHOLDS_VERSION, _model->GetNewPlayerDay());
}

void App::InitSystem() {
    for (const GameSystemEntry& system : _systems) system.registerSystem(*_systemGroup);
}

void App::UnloadSystem() {
    // In the same order, not reversed; a system without an unregister stays.
    for (const GameSystemEntry& system : _systems) {
        if (system.unregisterSystem) system.unregisterSystem(*_systemGroup);
    }
}

void App::EnterGame() {
    ::SceneManager::LoadScene(::SceneManager::GameStageScene, LoadSceneMode::Single);
    StaticModule::GameFlow_EnterGame();
    if (!_clearDialogs) {
        _clearDialogs = [] {
            using Veyloft::Dialog::DialogManager;
            if (DialogManager::IsInited()) DialogManager::Instance()->ClearAllDialog();
        };
    }
    // The callback captures nothing and looks the dialog manager up when the delay ends, so it
    // holds no pointer into this root.
    JobUtils::Delay(1.5f, _clearDialogs);
}

void App::EnterGameWithChangeScene() {
    JobUtils::Delay(0.5f, [] { App::Instance().EnterGame(); });
}

void App::EnterHome() {
    ::SceneManager::LoadScene(::SceneManager::HomeScene, LoadSceneMode::Single);
    StaticModule::GameFlow_EnterHome();
}

void App::OnDispose() {
    Tessel::Singleton<App>::OnDispose();
    UnloadSystem();
    Tessel::Log::Info("App destory.");
}
