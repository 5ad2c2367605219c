/*
 * Looks up the battle's tuning by type, owner, slot count, level or line count. The lookups by key
 * are linear and take the first match, so the order of rows in the asset decides between
 * duplicates. A missing row is not an error here: getters that return a pointer give null, the
 * others 0 or a default vector. Returned pointers lead into the config's own vectors and hold only
 * while those vectors stay unchanged. The production time has one input from outside the tables,
 * the player's offset kept by ActorSystem.
 */
#include "battle/ActorConfig.h"
#include "engine/GameObject.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"

const ActorBuildingData* ActorConfig::GetActorBuildingData(ActorType type) const {
    for (auto& d : actorBuildingDatas) {
        if (d.type == type) return &d;
    }
    return nullptr;
}

float ActorConfig::GetLevelUpTime(ActorType type) const {
    const auto* d = GetActorBuildingData(type);
    return d ? d->levelUpTime : 0.f;
}

float ActorConfig::GetBuildingScore(ActorType type) const {
    const auto* d = GetActorBuildingData(type);
    return d ? d->score : 0.f;
}

float ActorConfig::GetRelationScore(ActorRelationType relationType) const {
    for (auto& r : actorAIRelationScores) {
        if (r.relationType == relationType) return r.score;
    }
    return 0.f;
}

// Null stands for two cases: the type has no row, or its row has no pictures for that owner.
const std::vector<std::string>* ActorConfig::GetBuildingSprites(ActorType type,
                                                                ActorGroupType groupType) const {
    const auto* d = GetActorBuildingData(type);
    if (!d) return nullptr;
    for (auto& s : d->actorBuildingSpriteDatas) {
        if (s.groupType == groupType) return &s.sprites;
    }
    return nullptr;
}

const ActorBuildingLevelInfoData* ActorConfig::GetBuildingLevelInfoData(ActorType type,
                                                                        int pointCount) const {
    const auto* d = GetActorBuildingData(type);
    if (!d) return nullptr;
    for (auto& info : d->actorBuildingLevelInfoDatas) {
        if (info.pointCount == pointCount) return &info;
    }
    return nullptr;
}

engine::Vec3 ActorConfig::GetBuildingLevelInfoPos(ActorType type, int pointCount) const {
    const auto* info = GetBuildingLevelInfoData(type, pointCount);
    return info ? info->levelInfoPos : engine::Vec3{};
}

const ActorChildSpriteData* ActorConfig::GetChildSpriteDatas(ActorGroupType groupType,
                                                             ActorType actorType) const {
    for (auto& s : actorChildSpriteDatas) {
        if (s.groupType == groupType && s.actorType == actorType) return &s;
    }
    return nullptr;
}

// Here 0 also means that no row has been seen yet, which works because the asset check keeps
// createChildTime at MinInterval or above. Rows of 2, 1.5 and 3 seconds take shortest from 0 to 2,
// then to 1.5, where it stays.
float ActorConfig::ShortestCreateChildTime(ActorType actorType) const {
    float shortest = 0;
    for (auto& entry : actorCreateChildDatas) {
        if (std::find(entry.types.begin(), entry.types.end(), actorType) == entry.types.end())
            continue;
        for (auto& band : entry.actorCreateChildWithLevelDatas) {
            for (auto& row : band.actorCreateChildWithLineDatas) {
                if (shortest == 0 || row.createChildTime < shortest) shortest = row.createChildTime;
            }
        }
        break;  // the first entry naming the type is the one that counts
    }
    return shortest;
}

std::size_t ActorConfig::LongestChildSpriteName() const {
    std::size_t longest = 0;
    for (auto& s : actorChildSpriteDatas) {
        for (auto* names :
             {&s.spriteBackLefts, &s.spriteBackRights, &s.spriteFaceLefts, &s.spriteFaceRights,
              &s.spriteUps, &s.spriteDowns, &s.spriteLefts, &s.spriteRights}) {
            for (const std::string& n : *names) longest = std::max(longest, n.size());
        }
    }
    return longest;
}

// Narrows down in three steps: the entry naming the type, the band holding the level, the row with
// exactly that line count. With bands 0 to 9 and 10 to 29, level 12 with 2 lines reads the second
// band's row for 2. If that row says 1.5 seconds and the player's offset is 0.5, the player gets
// 0.75 and other owners 1.5.
float ActorConfig::GetCreateChildTime(ActorType actorType, int actorLevel,
                                      ActorGroupType actorGroupType, int actorLineCount) const {
    float base = 0;
    for (auto& entry : actorCreateChildDatas) {
        if (std::find(entry.types.begin(), entry.types.end(), actorType) == entry.types.end())
            continue;
        for (auto& band : entry.actorCreateChildWithLevelDatas) {
            if (actorLevel < band.buildingLevelMin || actorLevel > band.buildingLevelMax) continue;
            for (auto& row : band.actorCreateChildWithLineDatas) {
                if (row.buildingLineCount == actorLineCount) {
                    base = row.createChildTime;
                    break;
                }
            }
            // The first band that holds the level ends the search even when it has no row for this
            // line count; base then stays 0.
            break;
        }
        break;
    }
    // The player's production speeds up while the intensify prop works.
    if (actorGroupType == ActorGroupType::Player && App::HasInstance())
        base *= App::Instance().GetSystem<ActorSystem>().PlayerCreateChildOffset();
    return base;
}
