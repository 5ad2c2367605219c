/*
 * Loads the saved login and advert statistics on construction, saves a changed first login time,
 * and reports advert milestones as the persisted count reaches them.
 */
#include "app/GameStatic.h"

#include "framework/DataFormater.h"
#include "framework/PlayerDataStorage.h"
#include "services/StaticModule.h"

GameStatic::GameStatic() {
    GameStaticSaver::Read(*this);
}

bool GameStatic::IsSecondDay() const {
    const engine::DateTime first = DataFormater::ConvertTimeStampToDateTime(FirstLoginTime);
    // Elapsed time, not calendar dates: 23 hours after the first login is false even when midnight
    // has passed.
    return (DataFormater::Now() - first).TotalDays() > 1.0;
}

void GameStatic::SetFirstLoginTime(int timestamp) {
    FirstLoginTime = timestamp;
    GameStaticSaver::Save(*this);
}

int GameStatic::WatchADPlus() {
    // The count grows by one per call, so the fifth showing returns 5 and the sixth 0.
    SumWatchAD.SetValue(SumWatchAD.Value() + 1);
    const int n = SumWatchAD.Value();
    switch (n) {
        case 1:
            StaticModule::WatchAd1();
            return n;
        case 5:
            StaticModule::WatchAd5();
            return n;
        case 10:
            StaticModule::WatchAd10();
            return n;
        case 20:
            StaticModule::WatchAd20();
            return n;
        default:
            return 0;
    }
}
