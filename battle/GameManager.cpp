/*
 * Drives the battle's state. GameReady loads the level LevelSystem names, then starts play at once
 * or hands StartGame to the ready screen as a callback. StartGame, Pause and Continue set the new
 * state before they call ActorSystem, so code run by those calls already reads it.
 */
#include "battle/GameManager.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "battle/LineController.h"
#include "engine/GameObject.h"
#include "framework/GameFeedback.h"

void GameManager::GameReady() {
    const int levelID = App::Instance().GetSystem<LevelSystem>().LevelID().Value();
    LoadLevel(levelID);
    OnGameReady.Invoke();
    if (levelID < 2) {
        StartGame();
        return;
    }
    // The screen has to keep the callback for later: run inside this call, its Play state would be
    // overwritten by Ready below.
    if (gameUIManager) gameUIManager->EnterGameReady([this] { StartGame(); });
    _nowGameState = GameState::Ready;
}

void GameManager::StartGame() {
    const int levelID = App::Instance().GetSystem<LevelSystem>().LevelID().Value();
    OnStartGame.Invoke(levelID);
    GameFeedback::Raise(FeedbackCue::MusicStart);
    _nowGameState = GameState::Play;
    if (gameUIManager) {
        gameUIManager->RefreshGameReadyUI(false);
        gameUIManager->RefreshGameUI(true);
    }
    App::Instance().GetSystem<ActorSystem>().AllActorStartGame();
    OnGameStarted.Invoke(levelID);
}

void GameManager::LoadLevel(int levelID) {
    if (levelLoader) levelLoader->LoadLevel(levelID);
    if (lineController)
        lineController->Init(App::Instance().GetSystem<ActorSystem>().FindFightActors());
}

void GameManager::Pause() {
    _nowGameState = GameState::Pause;
    App::Instance().GetSystem<ActorSystem>().PauseAllActor();
}

void GameManager::Continue() {
    _nowGameState = GameState::Play;
    App::Instance().GetSystem<ActorSystem>().ContinueAllActor();
}
