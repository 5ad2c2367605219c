#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/AppModel.h"
#include "app/GameStatic.h"
#include "app/LocalUserData.h"
#include "app/SceneManager.h"
#include "app/SystemGroup.h"
#include "framework/Singleton.h"

// The application root: owns the player-wide models, the scene record and the
// game systems, and switches scenes. Created on first access; lives for the run.
class App : public Tessel::Singleton<App> {
public:
    AppModel& Model() { return *_model; }
    AppCurrencyModel& CurrencyModel() { return *_currencyModel; }
    ::SceneManager& SceneManager() { return *_sceneManager; }
    ::SystemGroup& SystemGroup() { return *_systemGroup; }
    ::GameStatic& GameStatic() { return *_gameStatic; }
    AppRemoteConfig& RemoteConfig() { return *_remoteConfig; }
    LocalUserData& LocalUser() { return *_localUser; }
    bool IsBasicComponentLoaded() const { return _isBasicComponentLoaded; }
    void SetIsBasicComponentLoaded(bool loaded) { _isBasicComponentLoaded = loaded; }
    std::uint32_t Seed() const { return _seed; }

    // The game systems in their registration order. The program sets them before the
    // root is first built; a root keeps the list it was built with.
    static void SetGameSystems(std::vector<GameSystemEntry> systems);

    void InitCreateInstance() {}
    template <class T>
    T& GetSystem() {
        return _systemGroup->GetSystem<T>();
    }
    void EnterGame();
    void EnterGameWithChangeScene();
    void EnterHome();
    void EnterHomeWithChangeScene() {}
    void InitSystem();
    void UnloadSystem();
    void OnDispose() override;

private:
    friend class Tessel::Singleton<App>;
    App();

    static std::vector<GameSystemEntry>& GameSystems();

    std::vector<GameSystemEntry> _systems;  // registered and unloaded in this order
    std::unique_ptr<::SystemGroup> _systemGroup;
    std::unique_ptr<AppModel> _model;
    std::unique_ptr<AppCurrencyModel> _currencyModel;
    std::unique_ptr<::SceneManager> _sceneManager;
    std::unique_ptr<::GameStatic> _gameStatic;
    std::unique_ptr<AppRemoteConfig> _remoteConfig;
    std::unique_ptr<LocalUserData> _localUser;
    std::function<void()> _clearDialogs;  // made once, reused by every EnterGame
    bool _isBasicComponentLoaded = false;
    std::uint32_t _seed = 0;
};
