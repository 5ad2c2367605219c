#pragma once
#include <vector>

#include "engine/Coroutine.h"
#include "framework/PersistenceData.h"

// Player-wide state outside the battle: the first start and the first day's opens.
class AppModel {
public:
    AppModel();
    // Stops pending open counts, which would otherwise run on a dead model.
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    int FirstStartGameTimestamp = 0;
    PersistenceData<int> StarNum{"AppModel_StarNum", 0};
    PersistenceData<int> NewPlayerOpenAppCount{"AppModel_NewPlayerOpenAppCount", 0};

    // Whole calendar days since the date of the first start (0 on that day).
    double GetNewPlayerDay() const;
    // Days, with fraction, since the moment of the first start.
    double GetCurrentDay() const;
    // Counts this start as a first-day open 2 s (real time) from now.
    void CheckNewPlayerOpenApp();
    void InitUnlockLevel() {}

private:
    std::vector<engine::RoutineId> _openChecks;
};

class AppCurrencyModel {
public:
    // More than anyone earns; it keeps every sum of coins far from overflowing.
    static constexpr int MaxCoin = 1000000000;
    AppCurrencyModel() {
        if (Coin.Value() < 0 || Coin.Value() > MaxCoin)
            Coin.Reset(Coin.Value() < 0 ? 0 : MaxCoin,
                       "coins outside 0.." + std::to_string(MaxCoin));
    }
    PersistenceData<int> Coin{"AppCurrencyModel_Coin", 0};
};

// Holds remote configuration for the root; it has no fields of its own.
class AppRemoteConfig {};
