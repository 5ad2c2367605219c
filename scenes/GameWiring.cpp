#include "scenes/GameWiring.h"

#include "app/App.h"
#include "battle/LevelSystem.h"
#include "services/ADMudule.h"
#include "services/StaticModule.h"

void WireGame() {
    // Each source asks the root when it is used, as a direct call would, so the
    // order in which things are built stays as it was.
    ADMudule::SetCurrentLevel([] { return App::Instance().GetSystem<LevelSystem>().LevelID().Value(); });
    ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
    StaticModule::SetNewPlayerDay([] { return App::Instance().Model().GetNewPlayerDay(); });
}
