#pragma once
#include <array>
#include <functional>
#include <memory>

#include "battle/ActorData.h"
#include "engine/Component.h"
#include "engine/Event.h"

class GameActorPointerHandler;

// Base of every actor on the map, barriers included: holds the record it shows,
// its state and the pointer actions the line drawing installs.
class GameActor : public engine::Component {
public:
    using ActorAction = std::function<void(GameActor*)>;

    GameActorPointerHandler* pointerHandler = nullptr;
    // The power label's own press box: a press on the number is a press on the building.
    GameActorPointerHandler* labelPointerHandler = nullptr;
    std::shared_ptr<ActorData> ownActorData;  // replaced on reuse
    float rangeRadiusX = 0.2f;
    float rangeRadiusY = 0.2f;
    engine::Event<GameActor*> OnActorGroupChanged;
    ActorAction OnPointerDownAction, OnPointerUpAction, OnPointerExitAction, OnPointerEnterAction;
    ActorAction OnActorDead;

    ActorState NowActorState() const { return _nowActorState; }
    void SetNowActorState(ActorState s) { _nowActorState = s; }
    ActorGroupType Owner() const {
        return ownActorData ? ownActorData->actorGroupType : ActorGroupType::None;
    }
    ActorType Type() const {
        return ownActorData ? ownActorData->actorType : ActorType::Building_Camp;
    }

    void Init(std::shared_ptr<ActorData> actorData);
    void StartGame();
    void ChangeActorData(std::shared_ptr<ActorData> actorData);
    void EnterState(ActorState newState) { _nowActorState = newState; }
    void ShowActor();
    void HideActor();
    void AddPointerAction(ActorAction down, ActorAction up, ActorAction enter, ActorAction exit);
    void AddDeadAction(ActorAction action) { OnActorDead = std::move(action); }
    void OnPointerDown();
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerUp();
    ActorRelationType GetActorRelation(const GameActor& targetActor) const;
    // Lower is better: distance x relation score x building score.
    float GetScore(const GameActor& targetActor) const;
    // Horizontal bar ends, vertical bar ends, then the four corners.
    std::array<engine::Vec3, 8> GetRadiusPoints() const;

    virtual void Reset() { _nowActorState = ActorState::Null; }
    virtual void OnHandleInit() {}
    virtual void OnActorDataChanged() {}
    virtual void RefreshView() {}
    virtual void OnHandleAwake() {}
    virtual void OnHandleEnable() {}
    virtual void OnHandleDisable() {}
    virtual void OnHandleUpdate() {}

    void Awake() override { OnHandleAwake(); }
    void OnEnable() override { OnHandleEnable(); }
    void OnDisable() override { OnHandleDisable(); }
    void Update() override { OnHandleUpdate(); }
    void OnDestroy() override;

private:
    ActorState _nowActorState = ActorState::Null;
};
