/*
 * Builds a level file's text from a test's actor table by filling the game's ActorData and using
 * its ToJson.
 */
#include "TestLevel.h"

#include "battle/ActorData.h"
#include "framework/ConfigIO.h"

std::string LevelJson(int levelID, const std::vector<ActorSpec>& actors) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& a : actors) {
        ActorData d;
        d.actorID = a.id;
        d.actorType = a.type;
        d.actorGroupType = a.owner;
        d.level = a.level;
        d.beginWaitTime = a.beginWaitTime;
        d.actorPos = {a.x, a.y, 0};
        d.levelMax = a.levelMax;
        nlohmann::json actor = ToJson(d);
        // Applied last, so extra fields override those from the spec; the default null is skipped.
        if (a.extra.is_object()) actor.update(a.extra);
        list.push_back(std::move(actor));
    }
    return nlohmann::json{{"levelID", levelID}, {"levelActorDatas", list}}.dump();
}
