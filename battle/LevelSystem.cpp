#include "battle/LevelSystem.h"
#include "engine/GameObject.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "engine/Engine.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"
#include "framework/Storage.h"
#include "framework/StringFormat.h"

void LevelSystem::Init() {
    _levelID = std::make_unique<PersistenceData<int>>("LevelSystem_LevelID", 1);
    // A stored level the game cannot play would open on an empty battlefield.
    if (!Storage::Instance().HasKey(_levelID->GetKey())) return;
    const int stored = _levelID->Value();
    if (stored < 1) {
        _levelID->Reset(1, StringFormat("level {0} is below 1", stored));
    } else if (stored > MaxLevelNumber) {
        _levelID->Reset(MaxLevelNumber,
                        StringFormat("level {0} is above {1}", stored, MaxLevelNumber));
    } else if (stored != 1 && !engine::Engine::Get().resources().Exists(
                                  StringFormat("Level/{0}", LevelLoader::FixLevelID(stored)))) {
        _levelID->Reset(1, StringFormat("level {0} has no level file", stored));
    }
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
    _passPending = true;
    JobUtils::Delay(1.f, [this] {
        App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
        MoveOn();
        OnShowResult.Invoke(true);
    });
}

void LevelSystem::MoveOn() {
    if (!_passPending) return;
    _passPending = false;
    LevelID().SetValue(std::min(LevelID().Value() + 1, MaxLevelNumber));
}

bool LevelSystem::SettlePendingPass() {
    if (!_passPending) return false;
    MoveOn();
    return true;
}

void LevelSystem::FailLevel() {
    if (AlreadyDecided()) return;
    OnLevelDecided.Invoke(LevelID().Value(), false);
    if (GameManager::IsInited()) GameManager::Instance()->SetNowGameState(GameState::Result);
    OnLevelResult.Invoke(false);
    App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
    OnShowResult.Invoke(false);
}
