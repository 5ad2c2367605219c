#include "scenes/GameWiring.h"

#include <utility>

#include "app/App.h"
#include "app/LocalUserSystem.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideSystem.h"
#include "features/PropSystem.h"
#include "features/RemoteControlSystem.h"
#include "framework/Dialog.h"
#include "screens/ResultDialogs.h"
#include "services/ADMudule.h"
#include "services/StaticModule.h"

namespace {

void ReportLevelDecided(int levelID, bool won) {
    if (won) {
        StaticModule::CompletedStage(levelID);
    } else {
        StaticModule::FailedStage(levelID, ToString(StaticFailType::Fail));
    }
}

void OpenResultDialog(bool won) {
    using Veyloft::Dialog::DialogManager;
    if (!DialogManager::IsInited()) return;
    Veyloft::Dialog::Dialog* dialog = nullptr;
    if (won) {
        dialog = DialogManager::Instance()->GetDialog<WinDialog>();
    } else {
        dialog = DialogManager::Instance()->GetDialog<FailDialog>();
    }
    if (dialog) dialog->Activate();
}

// Each handler is the first on its event, where the call it replaces stood.
void WireLevelSystem(LevelSystem& levels) {
    levels.OnLevelDecided.Add(ReportLevelDecided);
    levels.OnShowResult.Add(OpenResultDialog);
}

}  // namespace

void WireGame() {
    // The root's order: LocalUserSystem, LineSystem, ActorSystem, LevelSystem,
    // GameGuideSystem, FlyChestSystem, PropSystem, RatingSystem, RemoteControlSystem
    // (the one that stays when the others are unloaded). The systems not built yet
    // join in their place.
    GameSystemEntry remoteControl = GameSystemEntry::Of<RemoteControlSystem>();
    remoteControl.unregisterSystem = nullptr;
    App::SetGameSystems(
        {GameSystemEntry::Of<LocalUserSystem>(), GameSystemEntry::Of<LineSystem>(),
         GameSystemEntry::Of<ActorSystem>(), GameSystemEntry::Of<LevelSystem>(WireLevelSystem),
         GameSystemEntry::Of<GameGuideSystem>(), GameSystemEntry::Of<FlyChestSystem>(),
         GameSystemEntry::Of<PropSystem>(), std::move(remoteControl)});
    // Each source asks the root when it is used, as the direct calls did, so nothing
    // is built earlier than before.
    ADMudule::SetCurrentLevel(
        [] { return App::Instance().GetSystem<LevelSystem>().LevelID().Value(); });
    ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
    StaticModule::SetNewPlayerDay([] { return App::Instance().Model().GetNewPlayerDay(); });
}

void WireBattle(GameManager& gameManager) {
    gameManager.OnStartGame.Add([](int levelID) { StaticModule::BeginStage(levelID); });
    gameManager.OnGameStarted.Add([](int) { ADMudule::ShowBanner(); });
}
