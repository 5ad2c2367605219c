#pragma once
#include <memory>

#include "framework/ComponentSingleton.h"
#include "framework/PersistenceData.h"

// Measures how long the app was away: the moment it goes to the background or quits
// is stored, and the difference is taken when it comes back.
class OfflineTimeManager : public Tessel::ComponentSingleton<OfflineTimeManager> {
public:
    // Seconds between the last OnOffline and the last Online; may be negative when the
    // device clock was set back meanwhile.
    int PassingTime() const { return _passingTime; }
    void SetPassingTime(int seconds) { _passingTime = seconds; }

    // The timestamp at which the app last went away (now, if it never did).
    int OfflineTime();
    void SetOfflineTime(int timeStamp);

    void OnOffline();
    void Online();

    void OnApplicationPause(bool paused) override;
    void HandleApplicationQuit() override;

private:
    PersistenceData<int>& Stored();

    int _passingTime = 0;
    std::unique_ptr<PersistenceData<int>> _offlineTime;  // made on first use
};
