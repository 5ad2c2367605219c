#include "app/SceneManager.h"

#include "engine/Engine.h"

SceneManager::SceneManager(const std::string& currentSceneName) {
    _currentScene = currentSceneName;
    _previousScene.clear();
}

void SceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode) {
    _previousScene = _currentScene;
    _currentScene = sceneName;
    auto& world = engine::Engine::Get().world();
    if (mode == LoadSceneMode::Additive) {
        // The game only ever switches whole scenes; an additive load is logged and done as single.
        engine::Engine::Get().log().Write(
            engine::LogType::Warning,
            "Additive scene loading is not supported; loading '" + sceneName + "' in single mode");
    }
    world.LoadScene(sceneName);
}
