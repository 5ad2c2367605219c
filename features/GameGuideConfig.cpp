/*
 * Sifts the guide steps when their asset is enabled and finds a step by its id. HandleOnEnable
 * passes the steps through RangeProblem, logs and drops those with a bad value or a repeated id,
 * and puts the rest back in their old order. GetGuideLevelData hands out pointers into that list,
 * so they hold only until the list changes.
 */
#include "features/GameGuideConfig.h"

#include <set>

#include "engine/Engine.h"

namespace {

// Why the step cannot be used, or empty when it can.
std::string RangeProblem(const GuideLevelData& s) {
    // Both bounds are allowed, and an empty string means no problem. The later tests run only
    // while the reason is still empty, so the first problem found is the one reported.
    const auto range = [](const char* field, int v, int lo, int hi) {
        if (v >= lo && v <= hi) return std::string();
        return std::string(field) + " " + std::to_string(v) + " is out of range (" +
               std::to_string(lo) + " to " + std::to_string(hi) + ")";
    };
    std::string why = range("guideID", s.guideID, 1, 0x7fffffff);
    if (why.empty()) why = range("levelID", s.levelID, 1, GameGuideConfig::MaxLevelID);
    for (auto [field, id] : {std::pair{"targetItemID", s.targetItemID},
                             std::pair{"moveBeginItemID", s.moveBeginItemID},
                             std::pair{"moveEndItemID", s.moveEndItemID}}) {
        // Zero passes here because it stands for no building; in the hide and show lists below it
        // is refused.
        if (why.empty() && id < 0)
            why = std::string(field) + " " + std::to_string(id) + " is negative";
    }
    for (auto [field, list] : {std::pair{"needHideItemIDs", &s.needHideItemIDs},
                               std::pair{"needShowItemIDs", &s.needShowItemIDs}}) {
        for (int id : *list) {
            if (why.empty() && id <= 0)
                why = std::string(field) + " holds " + std::to_string(id) + ", not a building id";
        }
    }
    // The limit follows the finish type: 700 passes as a line count, whose top is 999, but fails
    // as a delay, whose top is 600. With the Null type the value is not checked.
    if (why.empty() && s.guideFinishTriggerType == GuideFinishTriggerType::PlayerLineCount)
        why = range("guideFinishValue", s.guideFinishValue, 0, GameGuideConfig::MaxLineCount);
    if (why.empty() && s.guideFinishTriggerType == GuideFinishTriggerType::DelayTime)
        why = range("guideFinishValue", s.guideFinishValue, 0, GameGuideConfig::MaxDelaySeconds);
    return why;
}

}  // namespace

const GuideLevelData* GameGuideConfig::GetGuideLevelData(int guideID) const {
    for (const auto& s : guideLevelDatas) {
        if (s.guideID == guideID) return &s;
    }
    return nullptr;
}

void GameGuideConfig::HandleOnEnable() {
    auto& log = engine::Engine::Get().log();
    const std::string file = ResourcePath() + ".json";
    std::vector<GuideLevelData> kept;
    std::set<int> ids;
    for (std::size_t i = 0; i < guideLevelDatas.size(); ++i) {
        GuideLevelData& s = guideLevelDatas[i];
        const std::string where = file + ": guideLevelDatas[" + std::to_string(i) + "] (guide " +
                                  std::to_string(s.guideID) + ")";
        // Tested before the id is recorded, so a rejected step does not use up its id and a later
        // valid step with the same id is kept.
        if (const std::string why = RangeProblem(s); !why.empty()) {
            log.Write(engine::LogType::Error, where + ": " + why + "; the step is left out");
            continue;
        }
        if (!ids.insert(s.guideID).second) {
            log.Write(engine::LogType::Error,
                      where + ": a step with this id comes earlier; this one is left out");
            continue;
        }
        // Worth a warning only: the step stays in the list.
        if (s.triggerType == GuideBeginTriggerType::TargetTurnToPlayer && s.targetItemID == 0)
            log.Write(
                engine::LogType::Warning,
                where +
                    ": waits for a target to turn to the player but names none; it never shows");
        kept.push_back(std::move(s));
    }
    guideLevelDatas = std::move(kept);
}
