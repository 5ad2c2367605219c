/*
 * Decides from the stored time of the last refresh whether a new day has begun. Update polls
 * NeedRefresh every 60th frame, and DoRefresh records the refresh and then notifies the listeners
 * of OnRefresh.
 */
#include "framework/DailyRefreshManager.h"

#include "framework/DataFormater.h"
#include "framework/Log.h"

DailyRefreshManagerModel::DailyRefreshManagerModel()
    : LastRefreshTime("LastRefreshTime", 0),
      AccumulationRefreshTime("AccumulationRefreshTime", 0) {}

bool DailyRefreshManagerModel::NeedRefresh() const {
    if (LastRefreshTime.Value() == 0) return true;
    return DataFormater::GetDayRefreshTime(LastRefreshTime.Value(),
                                           DailyRefreshManager::RefreshDailyHour) <
           DataFormater::NowTimeStamp();
}

void DailyRefreshManagerModel::DoRefresh() {
    // Time and count are stored before the event, so listeners that read the model see the new
    // values.
    LastRefreshTime.SetValue(DataFormater::NowTimeStamp());
    AccumulationRefreshTime.SetValue(AccumulationRefreshTime.Value() + 1);
    OnRefresh.Invoke();
}

void DailyRefreshManager::Update() {
    if (engine::Engine::Get().time().frameCount() % 60 != 0) return;
    if (_model->NeedRefresh()) {
        Tessel::Log::Info("Refresh");
        _model->DoRefresh();
    }
}

void DailyRefreshManagerTest::Start() {
    auto* manager = DailyRefreshManager::Instance();
    // Instance returns null while the application quits.
    if (!manager) return;
    manager->Model().LastRefreshTime.SetValue(
        DataFormater::ConvertDateTimeToTimeStamp(DataFormater::Now().AddYears(-1)));
}
