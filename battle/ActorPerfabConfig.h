/*
 * Maps actor types to template paths in two separate tables, one for the actors and one for the
 * troops they send. ActorSystem asks it only when a pool has nothing to give.
 */
#pragma once
#include <string>
#include <vector>

#include "battle/ActorTypes.h"
#include "framework/ScriptableSingleton.h"

// Which object template the registry builds per actor type, and which template the
// troops of a sending type use. Templates are named by resource path.
struct ActorPerfabData {
    ActorType actorType = ActorType::Building_Camp;
    std::string obj;
    template <class IO>
    void Fields(IO& io) {
        io.Field("actorType", actorType);
        io.Field("obj", obj);
    }
};

// Keyed by the sending building's type, since troops are pooled under that type too.
struct ActorChildPerfabData {
    ActorType actorType = ActorType::Building_Camp;
    std::string obj;
    template <class IO>
    void Fields(IO& io) {
        io.Field("actorType", actorType);
        io.Field("obj", obj);
    }
};

class ActorPerfabConfig : public ScriptableSingleton<ActorPerfabConfig> {
public:
    std::vector<ActorPerfabData> actorPerfabDatas;
    std::vector<ActorChildPerfabData> actorChildPerfabDatas;

    template <class IO>
    void Fields(IO& io) {
        io.Field("actorPerfabDatas", actorPerfabDatas);
        io.Field("actorChildPerfabDatas", actorChildPerfabDatas);
    }

    // The first row of the type wins; null means no template, and ActorSystem::CreateActor then
    // logs an error and creates nothing.
    const ActorPerfabData* GetActorPerfabData(ActorType actorType) const {
        for (auto& d : actorPerfabDatas) {
            if (d.actorType == actorType) return &d;
        }
        return nullptr;
    }
    // Null makes PrewarmChilds return without filling the pool.
    const ActorChildPerfabData* GetChildPerfabData(ActorType actorType) const {
        for (auto& d : actorChildPerfabDatas) {
            if (d.actorType == actorType) return &d;
        }
        return nullptr;
    }
};
