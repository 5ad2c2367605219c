/*
 * Measures how long the player has had the game and counts opens on the first calendar day. The
 * constructor takes the stored first start and schedules a routine that later checks the day,
 * raises the persisted count and reports it.
 */
#include "app/AppModel.h"

#include "engine/Engine.h"
#include "framework/DataFormater.h"
#include "framework/PlayerDataStorage.h"
#include "services/StaticModule.h"

AppModel::AppModel() : FirstStartGameTimestamp(PlayerDataStorage::GetFirstStartGameTimestamp()) {
    CheckNewPlayerOpenApp();
}

double AppModel::GetNewPlayerDay() const {
    // Both times are cut to their dates: a first start at 23:50 gives 1 at 00:10, where
    // GetCurrentDay gives about 0.014.
    const engine::DateTime first =
        DataFormater::ConvertTimeStampToDateTime(FirstStartGameTimestamp).Date();
    const engine::DateTime today = DataFormater::Now().Date();
    return (today - first).TotalDays();
}

double AppModel::GetCurrentDay() const {
    const engine::DateTime first =
        DataFormater::ConvertTimeStampToDateTime(FirstStartGameTimestamp);
    return (DataFormater::Now() - first).TotalDays();
}

namespace {
engine::Routine CountNewPlayerOpen(AppModel* model) {
    co_await engine::Wait::RealSeconds(2.0f);
    // Tested after the wait, so an open just before midnight can miss the first day.
    if (model->GetNewPlayerDay() <= 0) {
        model->NewPlayerOpenAppCount.SetValue(model->NewPlayerOpenAppCount.Value() + 1);
        StaticModule::NewPlayerOpenApp(model->NewPlayerOpenAppCount.Value());
        StaticModule::NewPlayer();
    }
}
}  // namespace

AppModel::~AppModel() {
    if (auto* eng = engine::Engine::TryGet()) {
        for (engine::RoutineId id : _openChecks) eng->scheduler().Stop(id);
    }
}

void AppModel::CheckNewPlayerOpenApp() {
    _openChecks.push_back(engine::Engine::Get().scheduler().Start(CountNewPlayerOpen(this)));
}
