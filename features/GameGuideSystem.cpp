/*
 * Selects the guide steps of the current level from the config table and checks whether a step may
 * appear. The guided-level check and the start of a guide read the same filtered list, rebuilt
 * only on a change. The current step is found by its id in the whole config, not in that list.
 */
#include "features/GameGuideSystem.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/LevelSystem.h"

const std::vector<const GuideLevelData*>& GameGuideSystem::GetNowLevelGuideDatas() const {
    const int level = App::Instance().GetSystem<LevelSystem>().LevelID().Value();
    const auto& table = GameGuideConfig::Instance().guideLevelDatas;
    // The cached pointers point into the table, so a moved or resized table forces a rebuild even
    // on the same level.
    if (level == _stepsLevel && table.data() == _stepsTable && table.size() == _stepsTableSize)
        return _levelSteps;
    _stepsLevel = level;
    _stepsTable = table.data();
    _stepsTableSize = table.size();
    _levelSteps.clear();
    for (const auto& s : table) {
        if (s.levelID == level) _levelSteps.push_back(&s);
    }
    return _levelSteps;
}

bool GameGuideSystem::CheckNowLevelHasGuide() const {
    return !GetNowLevelGuideDatas().empty();
}

void GameGuideSystem::InitNowLevelGuide() {
    const auto& steps = GetNowLevelGuideDatas();
    // A level without steps leaves the current id as it was.
    if (!steps.empty()) _nowGuideID = steps.front()->guideID;
}

const GuideLevelData* GameGuideSystem::GetNowGuideLevelData() const {
    return GameGuideConfig::Instance().GetGuideLevelData(_nowGuideID);
}

bool GameGuideSystem::CheckGuideCanTrigger(const GuideLevelData* step) const {
    if (!step) return false;
    if (step->triggerType == GuideBeginTriggerType::Rightnow) return true;
    if (step->targetItemID == 0) return false;
    const GameActor* target =
        App::Instance().GetSystem<ActorSystem>().FindActorByID(step->targetItemID);
    return target && target->Owner() == ActorGroupType::Player;
}
