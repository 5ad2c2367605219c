#include "engine/GameObject.h"
#include "battle/LevelSystem.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "framework/JobUtils.h"
#include "services/StaticModule.h"

void LevelSystem::Init() { _levelID = std::make_unique<PersistenceData<int>>("LevelSystem_LevelID", 1); }

void LevelSystem::PassLevel() {
    StaticModule::CompletedStage(LevelID().Value());
    if (GameManager::IsInited()) GameManager::Instance()->SetNowGameState(GameState::Result);
    OnLevelResult.Invoke(true);
    // The system lives as long as the root, so the delayed task may refer to it.
    JobUtils::Delay(1.f, [this] {
        App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
        LevelID().SetValue(LevelID().Value() + 1);
    });
}

void LevelSystem::FailLevel() {
    StaticModule::FailedStage(LevelID().Value(), ToString(StaticFailType::Fail));
    if (GameManager::IsInited()) GameManager::Instance()->SetNowGameState(GameState::Result);
    OnLevelResult.Invoke(false);
    App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
}
