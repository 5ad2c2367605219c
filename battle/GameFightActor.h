#pragma once
#include <vector>

#include "battle/GameActor.h"
#include "battle/LineModel.h"
#include "engine/Coroutine.h"

namespace engine {
class BehaviorTree;
class BoxCollider2D;
class GameObject;
class SpriteRenderer;
}  // namespace engine
class ActorChild;
class ActorFrozenEffectManager;
class ActorFeedback;
class ActorLevelPoint;

// A building that fights: grows while idle, sends a troop down each of its lines
// every production interval, is damaged, reinforced and captured.
class GameFightActor : public GameActor {
public:
    ActorLevelPoint* actorLevelPoint = nullptr;
    ActorFeedback* feedback = nullptr;  // hit flash and capture burst, optional
    std::vector<engine::SpriteRenderer*> itemSpriteRenderers;  // index 0: 1 slot
    engine::BehaviorTree* actorBehaviorTree = nullptr;         // null for buildings without AI
    engine::GameObject* playerBornEffect = nullptr;
    engine::BoxCollider2D* boxCollider2D = nullptr;
    ActorFrozenEffectManager* frozenEffect = nullptr;
    engine::GameObject* playerIntensifyEffect = nullptr;
    std::vector<LineModelPtr> relatedLines;  // lines this building sends, oldest first
    double lastCreateChildTime = 0;          // seconds of Now()
    double lastLevelUpTime = 0;
    int lastPointCount = 0;

    void AddLine(const LineModelPtr& model);
    void RemoveLine(const LineModel* model);
    void BreakAllLines();
    bool CanCreateChild() const;
    int GetRemainCreateLineCount() const;
    bool HasAttackTarget(const GameActor* targetActor) const;
    void AttackByOtherGroupChild(ActorChild& actorChild);
    void AttackBySameGroupChild(ActorChild& actorChild, bool& childDeadFlag);
    void AttackByTower();
    void ActorDead(ActorChild& actorChild);
    void RefreshFrozenEffect(bool show);
    // The glow shows while the production booster works, on the player's buildings only.
    void RefreshIntensifyEffect();
    void ChangeActorBehaviorTree(bool flag);
    bool IsBehaviorTreeOn() const { return _behaviorOn; }
    // Room in every object list of its tree (a tower's targets) for `count` objects.
    void ReserveTreeLists(std::size_t count);

    void Reset() override;
    void OnHandleInit() override;
    void OnActorDataChanged() override;
    void RefreshView() override;
    void OnHandleAwake() override;
    void OnHandleEnable() override;
    void OnHandleDisable() override;
    void OnHandleUpdate() override;
    virtual void OnPointChanged() {}

    // Wall clock in seconds, which the battle timers compare. It leaves out the time
    // the application spent paused (behind a full-screen ad), so that no building grows
    // or sends at once when the game comes back.
    static double Now();

protected:
    void AutoLevelUp();
    void CreateChild();
    void RefreshLevel();
    void CheckPointCount();
    void RefreshBuildingObjs();
    void RefreshBoxCollider2D();
    void SubscribeViewUp();
    void OnViewUpChanged();

private:
    engine::Routine StartBehaviorAfter(int milliseconds);
    engine::Routine HideBornEffectLater();
    std::vector<LineModelPtr> _wave;  // the lines of the wave being sent; empty between waves
    engine::RoutineId _aiStart = 0;
    bool _behaviorOn = false;
    engine::EventId _viewUpSubscription = 0;
    engine::EventId _propSubscription = 0;
    ActorData* _viewUpSource = nullptr;
};
