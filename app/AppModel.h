#pragma once
#include "framework/PersistenceData.h"

// Player-wide state outside the battle: the first start and the first day's opens.
class AppModel {
public:
    AppModel();

    int FirstStartGameTimestamp = 0;
    PersistenceData<int> StarNum{"AppModel_StarNum", 0};
    PersistenceData<int> NewPlayerOpenAppCount{"AppModel_NewPlayerOpenAppCount", 0};

    // Whole calendar days since the date of the first start (0 on that day).
    double GetNewPlayerDay() const;
    // Days, with fraction, since the moment of the first start.
    double GetCurrentDay() const;
    void CheckNewPlayerOpenApp();
    void InitUnlockLevel() {}
};

class AppCurrencyModel {
public:
    PersistenceData<int> Coin{"AppCurrencyModel_Coin", 0};
};

// Holds remote configuration for the root; it has no fields of its own.
class AppRemoteConfig {};
