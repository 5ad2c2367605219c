#pragma once
#include <map>
#include <memory>
#include <vector>

#include "app/VeySystem.h"
#include "engine/Event.h"
#include "framework/PersistenceData.h"
#include "framework/ScriptableSingleton.h"

class GameActor;

// Timing of one prop.
struct PropData {
    int propID = 0;
    float countDownTime = 10;  // cooldown; for a lasting prop also how long it works
    float workingTime = 0;     // above 0: the effect lasts over time
    template <class IO>
    void Fields(IO& io) {
        io.Field("propID", propID);
        io.Field("countDownTime", countDownTime, 0.f, 3600.f);
        io.Field("workingTime", workingTime, 0.f, 3600.f);
    }
};

class PropConfig : public ScriptableSingleton<PropConfig> {
public:
    std::vector<PropData> propDatas;
    template <class IO>
    void Fields(IO& io) {
        io.Field("propDatas", propDatas);
    }
    const PropData* FindPropData(int id) const;
};

// The player's prop stock, the hint flags, the props in effect and what each prop
// does to the battle.
class PropSystem : public VeySystem {
public:
    static constexpr float FrozenSeconds = 5.f;
    // A stored stock beyond this is taken for damage, not for a player's hoard.
    static constexpr int MaxStock = 1000000;

    void Init() override;
    void Destroy() override {}

    engine::Event<int, int> OnPropCountChanged;  // (prop id, new stock)
    engine::Event<> OnWorkingPropChanged;

    PersistenceData<int>* FindProp(int id);
    void AddProp(int id, int count);
    void UseProp(int id, int count);
    bool HasFinishGuide(int id) const;
    void FinishGuide(int id);
    bool CheckPropWorking(int id) const;
    void AddWorkProp(int id);
    void RemoveWorkProp(int id);
    const std::vector<int>& WorkingProps() const { return workingProps; }

    GameActor* FindBombTargetActor() const;
    void HandlePropBomb(GameActor* actor);
    std::vector<GameActor*> FindFrozenTargetActors() const;
    void HandlePropFrozen(GameActor* actor);
    void HandlePropIntensify() {}
    float GetPropIntensifyCreateChildOffset() const;

    // Starts a prop's battle effect (bomb, intensify, freeze); other ids do nothing.
    void ApplyBattleEffect(int id);

private:
    void PushIntensify();

    std::map<int, std::unique_ptr<PersistenceData<int>>> PropCounts;
    std::map<int, std::unique_ptr<PersistenceData<int>>> FinishGuideProps;
    std::vector<int> workingProps;
};
