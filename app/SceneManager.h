/*
 * Tracks the current and previous scene names and loads scenes through the engine; LoadScene moves
 * both names on before it asks the world for the scene.
 */
#pragma once
#include <string>

enum class LoadSceneMode { Single = 0, Additive = 1 };

// The game's record of the current and previous scene (shared by the class).
class SceneManager {
public:
    static constexpr const char* GameStageScene = "Game";
    static constexpr const char* HomeScene = "Home";
    static constexpr const char* LoadingScene = "Loading";

    explicit SceneManager(const std::string& currentSceneName);

    static const std::string& CurrentScene() { return _currentScene; }
    static const std::string& PreviousScene() { return _previousScene; }
    static void LoadScene(const std::string& sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static bool IsHomeScene() { return _currentScene == HomeScene; }

private:
    // Shared by all instances, so constructing another SceneManager overwrites the current name
    // and clears the previous one.
    static inline std::string _currentScene;
    static inline std::string _previousScene;
};
