#include "app/AppModel.h"

#include "engine/Engine.h"
#include "framework/DataFormater.h"
#include "framework/PlayerDataStorage.h"

AppModel::AppModel() : FirstStartGameTimestamp(PlayerDataStorage::GetFirstStartGameTimestamp()) {
    CheckNewPlayerOpenApp();
}

double AppModel::GetNewPlayerDay() const {
    const engine::DateTime first = DataFormater::ConvertTimeStampToDateTime(FirstStartGameTimestamp).Date();
    const engine::DateTime today = DataFormater::Now().Date();
    return (today - first).TotalDays();
}

double AppModel::GetCurrentDay() const {
    const engine::DateTime first = DataFormater::ConvertTimeStampToDateTime(FirstStartGameTimestamp);
    return (DataFormater::Now() - first).TotalDays();
}

namespace {
engine::Routine CountNewPlayerOpen(AppModel* model) {
    co_await engine::Wait::RealSeconds(2.0f);
    if (model->GetNewPlayerDay() <= 0) {
        model->NewPlayerOpenAppCount.SetValue(model->NewPlayerOpenAppCount.Value() + 1);
        // The NewPlayerOpenApp and NewPlayer analytics events are sent from here once
        // the analytics hub exists.
    }
}
}  // namespace

void AppModel::CheckNewPlayerOpenApp() {
    // The model lives as long as the root, which outlives every frame the routine runs in.
    engine::Engine::Get().scheduler().Start(CountNewPlayerOpen(this));
}
