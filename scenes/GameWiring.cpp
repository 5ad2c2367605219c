#include "scenes/GameWiring.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "features/PropSystem.h"
#include "services/ADMudule.h"
#include "services/StaticModule.h"

void WireGame() {
    // The root's order: LocalUserSystem, LineSystem, ActorSystem, LevelSystem,
    // GameGuideSystem, FlyChestSystem, PropSystem, RatingSystem, RemoteControlSystem
    // (the one that stays when the others are unloaded). The systems not built yet
    // join in their place.
    App::SetGameSystems({GameSystemEntry::Of<LineSystem>(), GameSystemEntry::Of<ActorSystem>(),
                         GameSystemEntry::Of<LevelSystem>(), GameSystemEntry::Of<PropSystem>()});
    // Each source asks the root when it is used, as the direct calls did, so nothing
    // is built earlier than before.
    ADMudule::SetCurrentLevel([] { return App::Instance().GetSystem<LevelSystem>().LevelID().Value(); });
    ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
    StaticModule::SetNewPlayerDay([] { return App::Instance().Model().GetNewPlayerDay(); });
}
