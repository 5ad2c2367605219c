/*
 * Strikes a target with lightning. One call shows the bolt and explosion and deals the hit through
 * ActorSystem; the per-frame update hides both once game time reaches a stored deadline. Strikes
 * share one bolt and one deadline, so a new strike takes over from one still showing.
 */
#include "battle/GameTowerActor.h"

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "framework/GameFeedback.h"

void GameTowerActor::HideBolt() {
    // A negative deadline means nothing is showing, which stops OnHandleUpdate from coming here
    // again every frame.
    _hideBoltAt = -1;
    if (lightAttackExplosionEffectObj) lightAttackExplosionEffectObj->SetActive(false);
    if (lightAttack) {
        lightAttack->gameObject().SetActive(false);
        lightAttack->SetPoints({0, 0}, {0, 0});
    }
}

void GameTowerActor::OnHandleUpdate() {
    GameFightActor::OnHandleUpdate();
    if (_hideBoltAt >= 0 && engine::Engine::Get().time().time() >= _hideBoltAt) HideBolt();
}

engine::Vec3 GameTowerActor::AttackPoint() const {
    if (!ownActorData || towerAttackPoints.empty()) return transform().Position();
    // Picks the origin for the slot count and stays on the last one when slots outnumber origins:
    // with 3 origins, 2 slots use index 1 and 5 slots use index 2.
    const std::size_t i = std::min(towerAttackPoints.size(),
                                   static_cast<std::size_t>(ownActorData->GetPointCount())) -
                          1;
    return towerAttackPoints[i] ? towerAttackPoints[i]->transform().Position()
                                : transform().Position();
}

void GameTowerActor::TowerAttack(engine::GameObject* target) {
    DoLightAttack(target, [target] {
        App::Instance().GetSystem<ActorSystem>().TowerAttackToActor(target);
        GameFeedback::Raise(FeedbackCue::Lightning);
    });
}

void GameTowerActor::DoLightAttack(engine::GameObject* target,
                                   const std::function<void()>& callBack) {
    if (engine::IsNull(target)) return;
    const engine::Vec3 from = AttackPoint();
    const engine::Vec3 to = target->transform().Position();
    if (lightAttack) {
        lightAttack->SetPoints({from.x, from.y}, {to.x, to.y});
        lightAttack->gameObject().SetActive(true);
    }
    if (lightAttackExplosionEffectObj) {
        lightAttackExplosionEffectObj->SetActive(true);
        lightAttackExplosionEffectObj->transform().SetPosition(to);
    }
    // The hit lands at once, not when the bolt fades. The target's position was read above, before
    // the callback can change the target.
    if (callBack) callBack();
    _hideBoltAt = engine::Engine::Get().time().time() + BoltSeconds;
}

void GameTowerActor::RefreshAttackRange() {
    if (!attackRangeObj || !ownActorData) return;
    // The range is a radius and the scale a diameter: a range of 3 gives a scale of 6.
    const float d = 2.f * ownActorData->GetTowerAttackRange();
    attackRangeObj->transform().SetLocalScale({d, d, d});
}

void GameTowerActor::RefreshLightBall() {
    if (lightBallEffectObj) lightBallEffectObj->transform().SetPosition(AttackPoint());
}

void GameTowerActor::OnHandleEnable() {
    GameFightActor::OnHandleEnable();
    // A bolt cut short by disabling is cleared here, on the next enable.
    _hideBoltAt = -1;
    if (lightAttack) lightAttack->gameObject().SetActive(false);
    if (lightAttackExplosionEffectObj) lightAttackExplosionEffectObj->SetActive(false);
    RefreshAttackRange();
    RefreshLightBall();
}

void GameTowerActor::OnHandleDisable() {
    GameFightActor::OnHandleDisable();
}

void GameTowerActor::OnHandleInit() {
    GameFightActor::OnHandleInit();
    ChangeActorBehaviorTree(true);
}

void GameTowerActor::OnActorDataChanged() {
    GameFightActor::OnActorDataChanged();
    ChangeActorBehaviorTree(true);
}

void GameTowerActor::OnPointChanged() {
    RefreshAttackRange();
    RefreshLightBall();
}
