#pragma once
#include <set>
#include <string>
#include <vector>

#include "app/VeySystem.h"
#include "engine/Event.h"
#include "features/GameGuideConfig.h"

// Knows which guide step is current. Nothing of the guide is stored: a guided level
// shows its guide again every time it starts.
class GameGuideSystem : public VeySystem {
public:
    void Init() override { _nowGuideID = 1; }
    void Destroy() override {}

    int NowGuideID() const { return _nowGuideID; }

    // The steps of the stored level number, in list order.
    // Kept until the level number or the table changes: the guide asks in battle.
    const std::vector<const GuideLevelData*>& GetNowLevelGuideDatas() const;
    bool CheckNowLevelHasGuide() const;
    void InitNowLevelGuide();
    const GuideLevelData* GetNowGuideLevelData() const;
    // Rightnow steps may show at once; TargetTurnToPlayer ones while their target is the player's.
    bool CheckGuideCanTrigger(const GuideLevelData* step) const;
    void FinishNowGuide() { ++_nowGuideID; }

    // A step came on screen; a step left it (finished, or hidden by a reset). For
    // reports and tools; the guide manager raises them.
    engine::Event<const GuideLevelData&> OnGuideShown;
    engine::Event<int, bool> OnGuideHidden;  // (guide id, true when it finished)
    // The id of the step on screen, 0 for none; set before the events above are raised.
    int GuideOnScreen() const { return _guideOnScreen; }
    void SetGuideOnScreen(int guideID) { _guideOnScreen = guideID; }

    // True the first time a problem is reported, so that each bad reference of the
    // guide table is logged once per run, however often its level is played.
    bool FirstReport(const std::string& problem) { return _reported.insert(problem).second; }

private:
    mutable std::vector<const GuideLevelData*> _levelSteps;
    mutable int _stepsLevel = -1;
    mutable const GuideLevelData* _stepsTable = nullptr;  // the table they were read from
    mutable std::size_t _stepsTableSize = 0;

    int _nowGuideID = 1;
    int _guideOnScreen = 0;
    std::set<std::string> _reported;
};
