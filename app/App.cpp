#include "app/App.h"

#include "BuildInfo.h"
#include "battle/ActorSystem.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideSystem.h"
#include "features/PropSystem.h"
#include "features/RemoteControlSystem.h"
#include "engine/Engine.h"
#include "framework/JobUtils.h"
#include "framework/Dialog.h"
#include "framework/Log.h"
#include "services/StaticModule.h"

App::App() {
    auto& eng = engine::Engine::Get();
    _seed = static_cast<std::uint32_t>(eng.time().Now().Millisecond());
    eng.random().InitState(_seed);
    eng.time().SetTargetFrameRate(60);
    _systemGroup = std::make_unique<::SystemGroup>();
    _model = std::make_unique<AppModel>();
    _currencyModel = std::make_unique<AppCurrencyModel>();
    _sceneManager = std::make_unique<::SceneManager>(eng.world().ActiveSceneName());
    _gameStatic = std::make_unique<::GameStatic>();
    _remoteConfig = std::make_unique<AppRemoteConfig>();
    InitSystem();
    Tessel::Log::InfoFormat("App instantiate. seed:{0},version:{1},day:{2}", _seed, LINEHOLDS_VERSION,
                            _model->GetNewPlayerDay());
}

void App::InitSystem() {
    // The order is fixed: LocalUserSystem, LineSystem, ActorSystem, LevelSystem,
    // GameGuideSystem, FlyChestSystem, PropSystem, RatingSystem, RemoteControlSystem.
    // The systems not listed yet are added in their place as they are built.
    _systemGroup->RegisterSystem(std::make_unique<LineSystem>());
    _systemGroup->RegisterSystem(std::make_unique<ActorSystem>());
    _systemGroup->RegisterSystem(std::make_unique<LevelSystem>());
    _systemGroup->RegisterSystem(std::make_unique<GameGuideSystem>());
    _systemGroup->RegisterSystem(std::make_unique<FlyChestSystem>());
    _systemGroup->RegisterSystem(std::make_unique<PropSystem>());
    _systemGroup->RegisterSystem(std::make_unique<RemoteControlSystem>());
}

void App::UnloadSystem() {
    // The first eight systems in the same order (not reversed); RemoteControlSystem stays.
    _systemGroup->UnregisterSystem<LineSystem>();
    _systemGroup->UnregisterSystem<ActorSystem>();
    _systemGroup->UnregisterSystem<LevelSystem>();
    _systemGroup->UnregisterSystem<GameGuideSystem>();
    _systemGroup->UnregisterSystem<FlyChestSystem>();
    _systemGroup->UnregisterSystem<PropSystem>();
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
