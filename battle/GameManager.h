#pragma once
#include "engine/Event.h"
#include "framework/ComponentSingleton.h"

class LevelLoader;
class LineController;
class GameUIManager;

enum class GameState : int { Ready = 0, Play = 1, Pause = 2, Result = 3 };

// The battle's state machine in the game scene.
class GameManager : public Tessel::ComponentSingleton<GameManager> {
public:
    LevelLoader* levelLoader = nullptr;
    LineController* lineController = nullptr;
    GameUIManager* gameUIManager = nullptr;

    // Raised by GameReady once the level is loaded (a restart comes here too), and by
    // StartGame once every actor is playing; the guide and the chest listen.
    engine::Event<> OnGameReady;
    engine::Event<> OnGameStart;

    GameState NowGameState() const { return _nowGameState; }
    void SetNowGameState(GameState s) { _nowGameState = s; }

    void GameReady();
    void StartGame();
    void LoadLevel(int levelID);
    void Pause();
    void Continue();
    void RestartLevel() { GameReady(); }
    void EnterState(GameState state) { _nowGameState = state; }
    void BackToHome() {}

    void Start() override { GameReady(); }

private:
    GameState _nowGameState = GameState::Ready;
};
