#pragma once
#include <string>
#include <vector>

#include "framework/ScriptableSingleton.h"

// When a guide step may show.
enum class GuideBeginTriggerType : int { Rightnow = 0, TargetTurnToPlayer = 1 };
constexpr bool IsDefinedValue(GuideBeginTriggerType, int v) {
    return v == 0 || v == 1;
}

// What ends a shown step.
enum class GuideFinishTriggerType : int { Null = 0, PlayerLineCount = 1, DelayTime = 2 };
constexpr bool IsDefinedValue(GuideFinishTriggerType, int v) {
    return v >= 0 && v <= 2;
}

// One guide step. Building ids are the ids of the level's actor records; 0 means none.
struct GuideLevelData {
    int guideID = 0;
    int levelID = 0;
    GuideBeginTriggerType triggerType = GuideBeginTriggerType::Rightnow;
    int targetItemID = 0;
    int moveBeginItemID = 0;
    int moveEndItemID = 0;
    std::string guideDesTag;  // empty: no hint text
    GuideFinishTriggerType guideFinishTriggerType = GuideFinishTriggerType::Null;
    int guideFinishValue = 0;  // a line count or seconds, by the finish type
    std::vector<int> needHideItemIDs;
    std::vector<int> needShowItemIDs;

    bool NeedShowMoveAnimGuid() const { return moveBeginItemID != 0 && moveEndItemID != 0; }

    template <class IO>
    void Fields(IO& io) {
        io.Field("guideID", guideID);
        io.Field("levelID", levelID);
        io.Field("triggerType", triggerType);
        io.Field("targetItemID", targetItemID);
        io.Field("moveBeginItemID", moveBeginItemID);
        io.Field("moveEndItemID", moveEndItemID);
        io.Field("guideDesTag", guideDesTag);
        io.Field("guideFinishTriggerType", guideFinishTriggerType);
        io.Field("guideFinishValue", guideFinishValue);
        io.Field("needHideItemIDs", needHideItemIDs);
        io.Field("needShowItemIDs", needShowItemIDs);
    }
};

// Every guide step of every level, from the asset "GameGuideConfig". Steps whose
// values are out of range are left out when the asset loads, one log line each.
class GameGuideConfig : public ScriptableSingleton<GameGuideConfig> {
public:
    static constexpr int MaxLevelID = 1000000;
    static constexpr int MaxLineCount = 999;
    static constexpr int MaxDelaySeconds = 600;

    std::vector<GuideLevelData> guideLevelDatas;

    // The first step with that id in the whole list, or null.
    const GuideLevelData* GetGuideLevelData(int guideID) const;

    template <class IO>
    void Fields(IO& io) {
        io.Field("guideLevelDatas", guideLevelDatas);
    }
    void HandleOnEnable() override;
};
