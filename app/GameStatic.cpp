#include "app/GameStatic.h"

#include "framework/DataFormater.h"
#include "framework/PlayerDataStorage.h"

GameStatic::GameStatic() { GameStaticSaver::Read(*this); }

bool GameStatic::IsSecondDay() const {
    const engine::DateTime first = DataFormater::ConvertTimeStampToDateTime(FirstLoginTime);
    return (DataFormater::Now() - first).TotalDays() > 1.0;
}

void GameStatic::SetFirstLoginTime(int timestamp) {
    FirstLoginTime = timestamp;
    GameStaticSaver::Save(*this);
}

int GameStatic::WatchADPlus() {
    SumWatchAD.SetValue(SumWatchAD.Value() + 1);
    const int n = SumWatchAD.Value();
    // WatchAd1/5/10/20 go to the analytics hub at these counts once it exists.
    return (n == 1 || n == 5 || n == 10 || n == 20) ? n : 0;
}
