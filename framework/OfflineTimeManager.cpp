/*
 * Stamps the clock when the app pauses or quits and takes the difference on resume: a stamp of
 * 1000 and a resume at 1090 give 90 seconds.
 */
#include "framework/OfflineTimeManager.h"

#include <string>

#include "framework/DataFormater.h"
#include "framework/Log.h"

PersistenceData<int>& OfflineTimeManager::Stored() {
    // Built on first use, so the default is the clock at that moment; with nothing stored yet, a
    // first Online() gives about 0.
    if (!_offlineTime)
        _offlineTime = std::make_unique<PersistenceData<int>>("OfflineTimeManager",
                                                              DataFormater::NowTimeStamp());
    return *_offlineTime;
}

int OfflineTimeManager::OfflineTime() {
    return Stored().Value();
}

void OfflineTimeManager::SetOfflineTime(int timeStamp) {
    Stored().SetValue(timeStamp);
}

void OfflineTimeManager::OnOffline() {
    SetOfflineTime(DataFormater::NowTimeStamp());
    Tessel::Log::Info("onoffline");
}

void OfflineTimeManager::Online() {
    SetPassingTime(DataFormater::NowTimeStamp() - OfflineTime());
    Tessel::Log::Info("online pass " + std::to_string(PassingTime()));
}

void OfflineTimeManager::OnApplicationPause(bool paused) {
    if (paused) {
        OnOffline();
    } else {
        Online();
    }
}

void OfflineTimeManager::HandleApplicationQuit() {
    OnOffline();
}
