/*
 * Walks one troop in a straight line from its father building to a target and settles what it
 * meets on the way. HandleMoveToTarget takes the line and data, picks sprites for the direction
 * and starts the walk; trigger contacts then drive fights with opposing troops and the arrival at
 * the line's end building. A troop that dies goes back to ActorSystem and leaves the Playing
 * state, without which contacts are ignored.
 */
#include "battle/ActorChild.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/GameFightActor.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "framework/Log.h"

namespace {
// Angle in degrees between two 2D directions; 0 when either is (nearly) zero.
float AngleBetween(engine::Vec2 a, engine::Vec2 b) {
    const double la = a.Length(), lb = b.Length();
    if (la * lb < 1e-15) return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    const double c =
        std::clamp(static_cast<double>(engine::Vec2::Dot(a, b)) / (la * lb), -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}
}  // namespace

void ActorChild::HandleMoveToTarget(GameActor* father, GameActor* target, const LineModelPtr& line,
                                    ActorChildData childData) {
    // An earlier walk would go on moving the transform alongside the new one.
    StopMove();
    _fatherActor = father;
    lineModel = line;
    ChildData = childData;
    const engine::Vec3 from = father ? father->transform().Position() : transform().Position();
    transform().SetPosition({from.x, from.y, 0});
    if (father && target)
        RefreshView(father->transform().Position(), target->transform().Position());
    MoveToTarget(target);
    // Set last, so contacts count only once the line, the data and the walk are in place.
    actorState = ActorState::Playing;
}

void ActorChild::MoveToTarget(GameActor* target) {
    // The registry keeps troops under way by the straight line they walk from here.
    if (_registryIndex != static_cast<std::size_t>(-1) && App::HasInstance()) {
        const engine::Vec3 here = transform().Position();
        // Without a target the route shrinks to the point where the troop stands.
        const engine::Vec3 end = target ? target->transform().Position() : here;
        App::Instance().GetSystem<ActorSystem>().SetRoute(*this, here.xy(), end.xy());
    }
    if (!target) return;
    const engine::Vec3 to = target->transform().Position();
    const engine::Vec3 fatherPos =
        _fatherActor ? _fatherActor->transform().Position() : transform().Position();
    // Distance over speed: 6 units at speed 2 give 3. The floor of 0.001 keeps a zero or negative
    // speed from dividing by zero or giving a negative duration.
    const float duration =
        engine::Vec3::Distance(fatherPos, to) / std::max(ChildData.moveSpeed, 1e-3f);
    _walk = engine::Engine::Get().tweens().Walk(transform(), {to.x, to.y, 0}, duration);
}

void ActorChild::PauseMove() {
    _walk.Pause();
}
void ActorChild::ResumeMove() {
    _walk.Play();
}
void ActorChild::StopMove() {
    // Once the engine is gone there is no walk left to end, and only the handle is cleared.
    if (engine::Engine::TryGet()) _walk.Kill();
    _walk = {};
}
bool ActorChild::IsMoving() const {
    return _walk.IsActive();
}

void ActorChild::RefreshView(engine::Vec3 begin, engine::Vec3 end) {
    const engine::Vec2 d{end.x - begin.x, end.y - begin.y};
    const ActorChildSpriteData* set =
        ActorConfig::Instance().GetChildSpriteDatas(ChildData.groupType, ChildData.actorType);
    const std::vector<std::string>* chosen = nullptr;
    if (set) {
        // The quadrants share out the axes so that a nonzero direction matches exactly one:
        // straight up (0, 1) is back-left, straight right (1, 0) is back-right.
        if (d.x > 0 && d.y >= 0) {
            chosen = &set->spriteBackRights;
        } else if (d.x <= 0 && d.y > 0) {
            chosen = &set->spriteBackLefts;
        } else if (d.x < 0 && d.y <= 0) {
            chosen = &set->spriteFaceLefts;
        } else if (d.x >= 0 && d.y < 0) {
            chosen = &set->spriteFaceRights;
        }
        // An axis set, where the troop has one, overrides the quadrant within 15 degrees: (1, 5)
        // lies about 11 degrees off up and takes spriteUps, (1, 3) at about 18 stays back-right. A
        // zero direction matches no quadrant but measures 0 degrees here, so it takes the first
        // axis set that is not empty.
        if (!set->spriteUps.empty() && AngleBetween(d, {0, 1}) <= 15) {
            chosen = &set->spriteUps;
        } else if (!set->spriteDowns.empty() && AngleBetween(d, {0, -1}) <= 15) {
            chosen = &set->spriteDowns;
        } else if (!set->spriteLefts.empty() && AngleBetween(d, {-1, 0}) <= 15) {
            chosen = &set->spriteLefts;
        } else if (!set->spriteRights.empty() && AngleBetween(d, {1, 0}) <= 15) {
            chosen = &set->spriteRights;
        }
    }
    if (!chosen || itemSpriteRenderers.empty()) {
        Tessel::Log::Error("Actor Child RefreshView:itemSpriteRenderers or targetSprites null");
        return;
    }
    // The shorter list sets the limit; renderers beyond the sprites keep what they show.
    for (std::size_t i = 0; i < itemSpriteRenderers.size() && i < chosen->size(); ++i) {
        if (itemSpriteRenderers[i]) itemSpriteRenderers[i]->SetSprite((*chosen)[i]);
    }
}

void ActorChild::AttackByOtherChild(int otherChildAttack, bool isTowerChild) {
    if (isTowerChild) {
        // A tower's troop kills outright, whatever life is left.
        ChildData.life = 0;
    } else {
        // With life 3, an attack of 2 leaves 1 and the troop walks on; an attack of 3 leaves 0 and
        // it dies.
        ChildData.life -= otherChildAttack;
        if (ChildData.life > 0) return;
    }
    DoDead();
}

void ActorChild::DoDead() {
    // RecoverChild must leave the object alive, because its state is written afterwards.
    App::Instance().GetSystem<ActorSystem>().RecoverChild(this);
    actorState = ActorState::Null;
}

void ActorChild::OnTriggerEnter2D(engine::Collider2D& other) {
    if (actorState != ActorState::Playing) return;
    engine::GameObject& otherObj = other.gameObject();
    if (auto* o = otherObj.GetComponent<ActorChild>()) {
        if (o->ChildData.groupType == ChildData.groupType) return;
        // Opposing troops fight only on opposite lines; when either has no line, this test is
        // skipped.
        if (lineModel && o->lineModel && !o->lineModel->IsOppositeLine(*lineModel)) return;
        if (actorState == ActorState::Playing && o->actorState == ActorState::Playing) {
            if (GameEffectManager::IsInited())
                GameEffectManager::Instance()->ShowChildHitEffect(o->transform().Position());
            const bool oFromTower = o->ChildData.actorType == ActorType::Building_Tower;
            const bool meFromTower = ChildData.actorType == ActorType::Building_Tower;
            // Read before the first blow, which may hand this troop back to ActorSystem. Both
            // blows land even when the first one kills.
            const int myAttack = ChildData.attack;
            AttackByOtherChild(o->ChildData.attack, oFromTower);
            o->AttackByOtherChild(myAttack, meFromTower);
        }
        return;
    }
    auto* b = otherObj.GetComponent<GameFightActor>();
    // Only the building at the end of this troop's own line counts as an arrival; others on the
    // way, and barriers, are passed by.
    if (!b || !lineModel || b != lineModel->endGameActor || !b->ownActorData ||
        b->ownActorData->IsBarrier())
        return;
    if (b->Owner() == ChildData.groupType) {
        // A troop reaching its own side's building is used up unless that building clears the
        // flag, in which case it stays in play. Against another group it is used up by its one
        // attack.
        bool dies = true;
        b->AttackBySameGroupChild(*this, dies);
        if (!dies) return;
    } else {
        b->AttackByOtherGroupChild(*this);
    }
    DoDead();
}

ActorChild::~ActorChild() {
    // A troop made for the pool and never sent was never awake, so it has no OnDestroy.
    if (_pooled && App::HasInstance()) App::Instance().GetSystem<ActorSystem>().Forget(this);
}

void ActorChild::OnDestroy() {
    StopMove();
    // Instance would create the root if it were gone, so HasInstance is asked first.
    if (App::HasInstance()) App::Instance().GetSystem<ActorSystem>().Forget(this);
}
