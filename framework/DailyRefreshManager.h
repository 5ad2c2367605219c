#pragma once
#include <memory>

#include "engine/Event.h"
#include "framework/ComponentSingleton.h"
#include "framework/PersistenceData.h"

// The persisted state of the daily refresh: when it last happened and how often.
class DailyRefreshManagerModel {
public:
    DailyRefreshManagerModel();

    engine::Event<> OnRefresh;
    PersistenceData<int> LastRefreshTime;          // timestamp; 0 for never
    PersistenceData<int> AccumulationRefreshTime;  // refreshes so far

    // True when there never was a refresh or the daily boundary after the last one has passed.
    bool NeedRefresh() const;
    void DoRefresh();
};

// Runs the daily refresh once the day's boundary (RefreshDailyHour local time) has
// passed, checking every 60 frames.
class DailyRefreshManager : public Tessel::ComponentSingleton<DailyRefreshManager> {
public:
    static constexpr int RefreshDailyHour = 4;

    DailyRefreshManagerModel& Model() { return *_model; }
    void Update() override;

private:
    // Made with the component, so the stored state is read then.
    std::unique_ptr<DailyRefreshManagerModel> _model = std::make_unique<DailyRefreshManagerModel>();
};

// Tester tool: moves the last refresh a year back, so the next check refreshes.
class DailyRefreshManagerTest : public engine::Component {
public:
    void Start() override;
};
