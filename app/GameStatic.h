#pragma once
#include "framework/PersistenceData.h"

// Persisted login and advert statistics.
class GameStatic {
public:
    GameStatic();

    int PassLevelNum = 0;
    PersistenceData<int> SumWatchAD{"GameStatic_SumWatchAD", 0};
    int FirstLoginTime = -1;  // timestamp; -1 until first set
    PersistenceData<bool> HaveSecondDayLogin{"GameStatic_HaveSecondDayLogin", false};

    bool IsFirstLoginTimeUnset() const { return FirstLoginTime == -1; }
    // More than a whole day (with fraction) since the first login.
    bool IsSecondDay() const;
    void SetFirstLoginTime(int timestamp);
    // Counts a finished advert showing; returns the milestone reached (1, 5, 10, 20) or 0.
    int WatchADPlus();
};
