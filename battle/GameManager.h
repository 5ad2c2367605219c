#pragma once
#include <functional>

#include "engine/Event.h"
#include "framework/ComponentSingleton.h"

class LevelLoader;
class LineController;

enum class GameState : int { Ready = 0, Play = 1, Pause = 2, Result = 3 };

// The ready and battle screens as the battle drives them. The screens implement it
// and the game scene hands it to the GameManager, since the battle may not see them.
class IGameHud {
public:
    virtual ~IGameHud() = default;
    // Shows the ready screen, whose start button then runs `startGameAction`.
    virtual void EnterGameReady(std::function<void()> startGameAction) = 0;
    virtual void RefreshGameUI(bool show) = 0;
    virtual void RefreshGameReadyUI(bool show) = 0;
};

// The battle's state machine in the game scene.
class GameManager : public Tessel::ComponentSingleton<GameManager> {
public:
    LevelLoader* levelLoader = nullptr;
    LineController* lineController = nullptr;
    IGameHud* gameUIManager = nullptr;

    // StartGame's two moments, with the level number, for the game scene to hang
    // analytics and ads on: as play begins, before anything moves, and once every
    // building has started.
    engine::Event<int> OnStartGame;
    engine::Event<int> OnGameStarted;

    // Raised by GameReady once the level is loaded (a restart comes here too); the guide
    // and the chest listen.
    engine::Event<> OnGameReady;

    GameState NowGameState() const { return _nowGameState; }
    // From a result until the next GameReady: the battle's own buttons are inert, so a
    // press in the second before the result dialog cannot reload a decided battle.
    bool IsDecided() const { return _nowGameState == GameState::Result; }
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
