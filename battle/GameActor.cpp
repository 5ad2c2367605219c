/*
 * Ties an actor on the map to the record it shows and leaves hooks for subclasses to add their own
 * behaviour. Init attaches the record and pauses the actor, StartGame sets it playing, and
 * ChangeActorData redraws it and tells listeners when the record or its owner changes. Owner and
 * type are read from the record each time, so pointer checks, relations and scores follow a
 * capture without further work.
 */
#include "battle/GameActor.h"

#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameActorPointerHandler.h"
#include "battle/LineSystem.h"
#include "engine/GameObject.h"

void GameActor::Init(std::shared_ptr<ActorData> actorData) {
    ownActorData = std::move(actorData);
    RefreshView();
    _nowActorState = ActorState::Pause;
}

// Call after Init: an override of OnHandleInit may read the record straight away. The state is set
// first, so the hook already sees Playing.
void GameActor::StartGame() {
    _nowActorState = ActorState::Playing;
    OnHandleInit();
}

// Also takes the record the actor already holds, as a capture does after editing its group.
// Listeners are told last, when the view and the subclass have caught up.
void GameActor::ChangeActorData(std::shared_ptr<ActorData> actorData) {
    ownActorData = std::move(actorData);
    RefreshView();
    OnActorDataChanged();
    OnActorGroupChanged.Invoke(this);
}

void GameActor::ShowActor() {
    gameObject().SetActive(true);
}
void GameActor::HideActor() {
    gameObject().SetActive(false);
}

void GameActor::AddPointerAction(ActorAction down, ActorAction up, ActorAction enter,
                                 ActorAction exit) {
    OnPointerDownAction = std::move(down);
    OnPointerUpAction = std::move(up);
    OnPointerEnterAction = std::move(enter);
    OnPointerExitAction = std::move(exit);
    // Both boxes call the actor's own methods rather than the stored actions, so the checks in
    // OnPointerDown apply to either.
    for (GameActorPointerHandler* h : {pointerHandler, labelPointerHandler}) {
        if (!h) continue;
        h->OnPointerDownAction = [this] { OnPointerDown(); };
        h->OnPointerUpAction = [this] { OnPointerUp(); };
        h->OnPointerExitAction = [this] { OnPointerExit(); };
        h->OnPointerEnterAction = [this] { OnPointerEnter(); };
    }
}

void GameActor::OnPointerDown() {
    // Only the press is filtered. Enter, exit and release pass for any actor, so a drag begun on a
    // player's building can end on an enemy's.
    if (_nowActorState == ActorState::Playing && Owner() == ActorGroupType::Player &&
        Type() != ActorType::Building_Tower && OnPointerDownAction)
        OnPointerDownAction(this);
}
void GameActor::OnPointerEnter() {
    if (OnPointerEnterAction) OnPointerEnterAction(this);
}
void GameActor::OnPointerExit() {
    if (OnPointerExitAction) OnPointerExitAction(this);
}
void GameActor::OnPointerUp() {
    if (OnPointerUpAction) OnPointerUpAction(this);
}

// Seen from this actor, and not symmetric: an unowned one is Neutral to all, while an owned one
// counts an unowned one as Enemy.
ActorRelationType GameActor::GetActorRelation(const GameActor& targetActor) const {
    if (Owner() == ActorGroupType::None) return ActorRelationType::Neutral;
    if (targetActor.Owner() == Owner()) return ActorRelationType::Our;
    return ActorRelationType::Enemy;
}

float GameActor::GetScore(const GameActor& targetActor) const {
    const float distance =
        engine::Vec3::Distance(transform().Position(), targetActor.transform().Position());
    const auto& cfg = ActorConfig::Instance();
    // Both weights come from this actor's side. A distance of 2 with weights 1.5 and 1 scores 3.
    return distance * cfg.GetRelationScore(GetActorRelation(targetActor)) *
           cfg.GetBuildingScore(Type());
}

std::array<engine::Vec3, 8> GameActor::GetRadiusPoints() const {
    const engine::Vec3 p = ownActorData ? ownActorData->actorPos : engine::Vec3{};
    const float rx = rangeRadiusX, ry = rangeRadiusY;
    return {engine::Vec3{p.x - rx, p.y, p.z},
            {p.x + rx, p.y, p.z},
            {p.x, p.y + ry, p.z},
            {p.x, p.y - ry, p.z},
            {p.x - rx, p.y + ry, p.z},
            {p.x - rx, p.y - ry, p.z},
            {p.x + rx, p.y + ry, p.z},
            {p.x + rx, p.y - ry, p.z}};
}

void GameActor::OnDestroy() {
    // Pooled actors live for the run; this only happens when their scene goes away.
    if (!App::HasInstance()) return;
    App::Instance().GetSystem<LineSystem>().ForgetActor(this);
    App::Instance().GetSystem<ActorSystem>().Forget(this);
}
