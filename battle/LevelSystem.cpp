#include "battle/LevelSystem.h"
#include "engine/GameObject.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/GameManager.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"

void LevelSystem::Init() {
    _levelID = std::make_unique<PersistenceData<int>>("LevelSystem_LevelID", 1);
}

bool LevelSystem::AlreadyDecided() const {
    // A capture during the second in which a won battle settles runs the check again;
    // a battle is decided once, or the level number would move twice.
    if (!GameManager::IsInited() || GameManager::Instance()->NowGameState() != GameState::Result)
        return false;
    Tessel::Log::Warning("The battle is already decided; this result is ignored");
    return true;
}

void LevelSystem::PassLevel() {
    if (AlreadyDecided()) return;
    OnLevelDecided.Invoke(LevelID().Value(), true);
    if (GameManager::IsInited()) GameManager::Instance()->SetNowGameState(GameState::Result);
    OnLevelResult.Invoke(true);
    if (GameEffectManager::IsInited()) GameEffectManager::Instance()->ShowWinEffect();
    // The system lives as long as the root, so the delayed task may refer to it.
    JobUtils::Delay(1.f, [this] {
        App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
        LevelID().SetValue(LevelID().Value() + 1);
        OnShowResult.Invoke(true);
    });
}

void LevelSystem::FailLevel() {
    if (AlreadyDecided()) return;
    OnLevelDecided.Invoke(LevelID().Value(), false);
    if (GameManager::IsInited()) GameManager::Instance()->SetNowGameState(GameState::Result);
    OnLevelResult.Invoke(false);
    App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
    OnShowResult.Invoke(false);
}
