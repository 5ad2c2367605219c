/*
 * Drives computer camps and towers as pairs of behaviour tree tasks: one looks for a target, the
 * other acts on it. The halves of a pair never call each other; they share a variable bound under
 * the same name in OnLoad, targetObj for camps and targets for towers. A finder stays Running
 * until it has something and then returns Success, and the action empties the variable once it has
 * used it. Targets are held as weak handles, because an object may be gone by the time the action
 * runs.
 */
#include "battle/BehaviorTasks.h"

#include "app/App.h"
#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameTowerActor.h"
#include "battle/LineController.h"
#include "engine/BehaviorTaskRegistry.h"
#include "engine/BehaviorTreeAsset.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/Log.h"

using engine::TaskStatus;

void RegisterBattleTasks() {
    engine::BehaviorTaskRegistry::Register<BT_CampFindTarget>("BT_CampFindTarget");
    engine::BehaviorTaskRegistry::Register<BT_CampAttackAction>("BT_CampAttackAction");
    engine::BehaviorTaskRegistry::Register<BT_WithinSight>("BT_WithinSight");
    engine::BehaviorTaskRegistry::Register<BT_TowerAttackAction>("BT_TowerAttackAction");
}

// ---- camps ----------------------------------------------------------------------

void BT_CampFindTarget::OnLoad(engine::TaskParams& params) {
    params.Bind("targetObj", targetObj);
}

void BT_CampFindTarget::OnAwake() {
    gameActor = gameObject().GetComponent<GameFightActor>();
}

TaskStatus BT_CampFindTarget::OnUpdate() {
    if (!gameActor || gameActor->NowActorState() != ActorState::Playing) return TaskStatus::Running;
    // The count is points minus lines laid, so a camp with two points and two lines gets 0 and
    // waits. A negative count waits too.
    if (!gameActor->ownActorData->IsAIPlayer() || gameActor->GetRemainCreateLineCount() <= 0)
        return TaskStatus::Running;
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    GameActor* target = actors.FindCanLinkTarget(*gameActor);
    if (!target) return TaskStatus::Running;
    targetObj.Set(engine::MakeWeak(&target->gameObject()));
    return TaskStatus::Success;
}

void BT_CampAttackAction::OnLoad(engine::TaskParams& params) {
    params.Bind("targetObj", targetObj);
}

void BT_CampAttackAction::OnAwake() {
    gameActor = gameObject().GetComponent<GameFightActor>();
}

TaskStatus BT_CampAttackAction::OnUpdate() {
    if (!gameActor || gameActor->NowActorState() != ActorState::Playing) return TaskStatus::Running;
    // Ownership is tested again here because the camp can change hands between the finder's tick
    // and this one.
    if (gameActor->ownActorData->IsAIPlayer() && targetObj.Get()) {
        HandleAttack();
        // Success even if no line was laid: the target is used up either way, and the finder has
        // to choose afresh.
        return TaskStatus::Success;
    }
    return TaskStatus::Running;
}

void BT_CampAttackAction::HandleAttack() {
    engine::GameObject* obj = targetObj.Get().Get();
    GameActor* target = obj ? obj->GetComponent<GameActor>() : nullptr;
    if (target && LineController::IsInited())
        LineController::Instance()->CreateLineObj(gameActor, target);
    // Cleared on every path, so a later tick cannot lay a line to a target chosen for an earlier
    // state of the map.
    targetObj.Set({});
}

// ---- towers ---------------------------------------------------------------------

void BT_WithinSight::OnLoad(engine::TaskParams& params) {
    params.Bind("targets", targets);
}

void BT_WithinSight::OnAwake() {
    Tessel::Log::Info("BT_WithinSight ....");
    towerActor = gameObject().GetComponent<GameFightActor>();
    // Emptied, not replaced: the list keeps the room made for it at level load.
    targets.Ref().clear();
    // The prefix takes 12 characters, which leaves room for a 52-character name before the line
    // has to allocate.
    _line.reserve(64);
}

bool BT_WithinSight::WithinSight(const engine::Transform& targetTransform, float distance) const {
    return engine::Vec3::Distance(targetTransform.Position(), transform().Position()) <= distance;
}

TaskStatus BT_WithinSight::OnUpdate() {
    if (!towerActor || towerActor->NowActorState() != ActorState::Playing)
        return TaskStatus::Running;
    const int level = towerActor->ownActorData->level;
    // The steps fall at levels 10 and 30: level 9 reaches 1.3, levels 10 to 29 reach 1.8, and
    // level 30 reaches 2.3.
    const float range = level < 10 ? 1.3f : (level < 30 ? 1.8f : 2.3f);
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    // Entries are appended to whatever the list holds; emptying it is left to the attack task
    // after its strike.
    engine::ObjectList& list = targets.Ref();
    const ActorGroupType owner = towerActor->Owner();
    // In the order they were sent, which the random pick among them depends on.
    for (ActorChild* c : actors.FindEnemyChildsInRange(owner, transform().Position(), range)) {
        list.push_back(engine::MakeWeak(&c->gameObject()));
    }
    // One troop in range is enough to keep buildings out of the list, so the random pick never
    // mixes the two.
    if (!list.empty()) return TaskStatus::Success;
    // FindHasPowerEnemyFightActors without its list: towers look every frame.
    for (GameActor* a : actors.NowLevelActors()) {
        if (!ActorSystem::IsHasPowerEnemyFightActor(*a, owner)) continue;
        if (!a->gameObject().activeInHierarchy() || !WithinSight(a->transform(), range)) continue;
        list.push_back(engine::MakeWeak(&a->gameObject()));
        _line.assign("Find Target:");
        _line += a->gameObject().Name();
        Tessel::Log::Info(_line);
    }
    return list.empty() ? TaskStatus::Running : TaskStatus::Success;
}

void BT_TowerAttackAction::OnLoad(engine::TaskParams& params) {
    params.Bind("attackWaitTime", attackWaitTime);
    params.Bind("targets", targets);
}

void BT_TowerAttackAction::OnAwake() {
    towerActor = gameObject().GetComponent<GameTowerActor>();
    // The record may not be attached yet when the object wakes. The wait then keeps its bound
    // value until the first strike sets it.
    if (towerActor && towerActor->ownActorData) {
        attackWaitTime.Set(ActorConfig::Instance().GetCreateChildTime(
            ActorType::Building_Tower, towerActor->ownActorData->level, towerActor->Owner(), 0));
    }
}

TaskStatus BT_TowerAttackAction::OnUpdate() {
    if (!towerActor || towerActor->NowActorState() != ActorState::Playing || targets.Get().empty())
        return TaskStatus::Running;
    HandleAttack();
    return TaskStatus::Success;
}

void BT_TowerAttackAction::HandleAttack() {
    engine::ObjectList& list = targets.Ref();
    // Needs a list that is not empty, which OnUpdate has checked. The upper bound is exclusive:
    // three entries give 0, 1 or 2, each a valid index.
    const int pick = engine::Engine::Get().random().Range(0, static_cast<int>(list.size()));
    engine::GameObject* target = list[static_cast<std::size_t>(pick)].Get();
    // A target that vanished since it was collected costs the tower its strike: the list is still
    // emptied and the wait still starts again.
    if (target) towerActor->TowerAttack(target);
    list.clear();
    // Worked out anew after each strike, since level and owner both feed into it and may have
    // changed. The final 0 stands where a camp passes its number of lines.
    attackWaitTime.Set(ActorConfig::Instance().GetCreateChildTime(
        ActorType::Building_Tower, towerActor->ownActorData->level, towerActor->Owner(), 0));
}
