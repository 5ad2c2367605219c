/*
 * Runs a building in battle: it gains levels while idle, sends troops along its lines and changes
 * hands when its level drops below zero. The record holds level, type and group, and relatedLines
 * holds the lines laid; together they decide how many more lines fit and whether troops go out.
 * StartGame leads to OnHandleInit, which starts the computer's tree at once or after a wait, and
 * the per-frame update then does the work while the state is Playing. A capture goes through
 * ActorDead, ChangeActorData and OnActorDataChanged in that order. Reset stops the tree and breaks
 * the lines before reuse.
 */
#include "battle/GameFightActor.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "battle/ActorFeedback.h"
#include "battle/ActorLevelPoint.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/LineSystem.h"
#include "engine/BehaviorTree.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "framework/GameFeedback.h"

double GameFightActor::Now() {
    // Seconds as a double, since a large clock value in a float would lose the fractions the
    // intervals are measured in.
    return static_cast<double>(engine::Engine::Get().time().RunningUtcMilliseconds()) / 1000.0;
}

void GameFightActor::AddLine(const LineModelPtr& model) {
    // A line is held once only. A duplicate would use up a second point and send two troops per
    // wave down the same line.
    if (std::find(relatedLines.begin(), relatedLines.end(), model) == relatedLines.end())
        relatedLines.push_back(model);
    RefreshLevel();
}

void GameFightActor::RemoveLine(const LineModel* model) {
    std::erase_if(relatedLines, [&](const LineModelPtr& l) { return l.get() == model; });
    RefreshLevel();
}

void GameFightActor::BreakAllLines() {
    // The list is cleared only after BreakLines has had it, since the lines to break are read from
    // it.
    if (App::HasInstance()) App::Instance().GetSystem<LineSystem>().BreakLines(relatedLines);
    relatedLines.clear();
}

bool GameFightActor::CanCreateChild() const {
    return !relatedLines.empty() && ownActorData && ownActorData->CanCreateChild();
}

int GameFightActor::GetRemainCreateLineCount() const {
    // Three points with one line laid leave 2. The result can fall below zero if points are lost
    // while lines remain, so test for <= 0.
    return ownActorData ? ownActorData->GetPointCount() - static_cast<int>(relatedLines.size()) : 0;
}

bool GameFightActor::HasAttackTarget(const GameActor* targetActor) const {
    return std::any_of(relatedLines.begin(), relatedLines.end(),
                       [&](const LineModelPtr& l) { return l->endGameActor == targetActor; });
}

void GameFightActor::OnHandleUpdate() {
    if (NowActorState() == ActorState::Playing) {
        // Growth comes first, so a wave sent in the same frame uses the new level for its
        // interval.
        AutoLevelUp();
        CreateChild();
    }
    // Outside the state test, so a paused or frozen building still shows its current level and
    // shape.
    RefreshLevel();
    CheckPointCount();
}

void GameFightActor::AutoLevelUp() {
    const double now = Now();
    const ActorData& d = *ownActorData;
    // A building grows only while it has nothing to send. Whenever it cannot grow, the timer is
    // moved up to now, so a full building that loses a level waits the whole interval before
    // regaining it.
    if (d.CanAutoLevelUp() && d.level < d.levelMax && !CanCreateChild()) {
        if (now - lastLevelUpTime < ActorConfig::Instance().GetLevelUpTime(d.actorType)) return;
        ownActorData->ChangeLevel(+1);
    }
    lastLevelUpTime = now;
}

void GameFightActor::CreateChild() {
    const double now = Now();
    if (!CanCreateChild()) {
        // Time without a line does not count: the first wave leaves a full interval after the line
        // is laid.
        lastCreateChildTime = now;
        return;
    }
    const ActorData& d = *ownActorData;
    const float interval = ActorConfig::Instance().GetCreateChildTime(
        d.actorType, d.level, d.actorGroupType, static_cast<int>(relatedLines.size()));
    if (now - lastCreateChildTime < interval) return;
    // Set to now, not to the moment the wave was due. With an interval of 1 and a frame at 11.3
    // after a wave at 10, the next is due at 12.3, and long frames are not made up for.
    lastCreateChildTime = now;
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    // A snapshot, since a capture during the wave may edit the list; kept between
    // waves so that sending allocates nothing.
    _wave.assign(relatedLines.begin(), relatedLines.end());
    for (auto& line : _wave)
        actors.CreateMoveChild(gameObject().Parent(), this, line->endGameActor, line);
    _wave.clear();
}

void GameFightActor::AttackByOtherGroupChild(ActorChild& actorChild) {
    ownActorData->ChangeLevel(-actorChild.ChildData.attack);
    if (feedback) feedback->Hit();
    // Zero still holds: at level 1, the first hit of strength 1 leaves 0 and the second captures.
    if (ownActorData->level < 0) ActorDead(actorChild);
}

// The flag tells the caller whether the troop ends here. Below the top level it is absorbed; at
// the top it is sent on along a random line and lives. At the top with no lines it ends without
// adding anything.
void GameFightActor::AttackBySameGroupChild(ActorChild& actorChild, bool& childDeadFlag) {
    childDeadFlag = true;
    if (ownActorData->level < ownActorData->levelMax) {
        ownActorData->ChangeLevel(actorChild.ChildData.addToOur);
    } else if (!relatedLines.empty()) {
        childDeadFlag = false;
        const int pick =
            engine::Engine::Get().random().Range(0, static_cast<int>(relatedLines.size()));
        // A copy of the shared pointer, so the line stays alive through the call even if the list
        // changes.
        LineModelPtr line = relatedLines[static_cast<std::size_t>(pick)];
        actorChild.HandleMoveToTarget(this, line->endGameActor, line, actorChild.ChildData);
    }
}

void GameFightActor::AttackByTower() {
    ownActorData->ChangeLevel(-1);
    // Towers wear a building down but never capture it: a strike at level 0 gives -1, which is put
    // back to 0.
    if (ownActorData->level < 0) ownActorData->level = 0;
}

void GameFightActor::ActorDead(ActorChild& actorChild) {
    // Frozen is kept because OnActorDataChanged decides from it whether the new owner gets a
    // frozen building. Dead lasts only until that method sets Playing.
    if (NowActorState() != ActorState::Frozen) SetNowActorState(ActorState::Dead);
    if (App::HasInstance()) App::Instance().GetSystem<LineSystem>().BreakLines(relatedLines);
    relatedLines.clear();
    ownActorData->level = 0;
    // The sender's present owner counts: if that building changed hands while the troop was on its
    // way, the capture goes to the new owner. The troop's own group is used only when there is no
    // sender.
    GameActor* father = actorChild.FatherActor();
    ownActorData->actorGroupType = father ? father->Owner() : actorChild.ChildData.groupType;
    // The same record goes back in, to run the redraw, the tree switch and the group event for the
    // new owner.
    ChangeActorData(ownActorData);
    if (feedback) feedback->Captured();
    if (OnActorDead) OnActorDead(this);
}

void GameFightActor::OnActorDataChanged() {
    ChangeActorBehaviorTree(ownActorData->IsAIPlayer());
    if (NowActorState() != ActorState::Frozen) {
        // A frozen building taken by the computer stays frozen; one taken by any other group thaws
        // at once.
        SetNowActorState(ActorState::Playing);
    } else if (!ownActorData->IsAIPlayer()) {
        SetNowActorState(ActorState::Playing);
        RefreshFrozenEffect(false);
    }
    RefreshIntensifyEffect();
    // The record may be a different one now, so the level-up listener has to move to it.
    SubscribeViewUp();
}

void GameFightActor::RefreshFrozenEffect(bool show) {
    if (!frozenEffect) return;
    if (show && ownActorData) {
        frozenEffect->ShowEffect(*ownActorData);
    } else {
        frozenEffect->HideEffect();
    }
}

void GameFightActor::RefreshIntensifyEffect() {
    if (!playerIntensifyEffect || !App::HasInstance()) return;
    const bool show = Owner() == ActorGroupType::Player &&
                      App::Instance().GetSystem<ActorSystem>().PlayerIntensifyWorking();
    if (playerIntensifyEffect->activeSelf() != show) playerIntensifyEffect->SetActive(show);
}

void GameFightActor::ReserveTreeLists(std::size_t count) {
    if (!actorBehaviorTree) return;
    auto& vars = actorBehaviorTree->Variables();
    for (const engine::SharedVariable& v : vars.All()) {
        if (v.Type() != engine::SharedVariableType::ObjectList) continue;
        // Room made ahead lets BT_WithinSight add targets during play without allocating, up to
        // this count.
        if (auto* list = vars.Slot<engine::ObjectList>(v.name)) list->reserve(count);
    }
}

void GameFightActor::ChangeActorBehaviorTree(bool flag) {
    _behaviorOn = flag;
    if (!actorBehaviorTree) return;
    if (flag) {
        actorBehaviorTree->EnableBehavior();
    } else {
        actorBehaviorTree->DisableBehavior();
    }
}

engine::Routine GameFightActor::StartBehaviorAfter(int milliseconds) {
    co_await engine::Wait::Seconds(static_cast<float>(milliseconds) / 1000.f);
    ChangeActorBehaviorTree(true);
}

engine::Routine GameFightActor::HideBornEffectLater() {
    co_await engine::Wait::Seconds(3.f);
    if (playerBornEffect) playerBornEffect->SetActive(false);
}

void GameFightActor::OnHandleInit() {
    // A building lays at most this many lines; sending a wave and laying one then
    // allocate nothing.
    relatedLines.reserve(ActorData::MaxPointCount);
    _wave.reserve(ActorData::MaxPointCount);
    if (ownActorData->IsAIPlayer()) {
        // Fractions of a millisecond are cut off: 1.5 seconds gives 1500, and a wait under 0.001
        // gives 0 and starts the tree at once.
        const int ms = static_cast<int>(ownActorData->beginWaitTime * 1000.f);
        if (ms <= 0) {
            ChangeActorBehaviorTree(true);
        } else {
            _aiStart = StartCoroutine(StartBehaviorAfter(ms));
        }
    }
    if (Owner() == ActorGroupType::Player && playerBornEffect) {
        playerBornEffect->SetActive(true);
        StartCoroutine(HideBornEffectLater());
    }
    SubscribeViewUp();
}

void GameFightActor::SubscribeViewUp() {
    // Runs at the start and after each change of record. Without removing the old listener, the
    // same record would raise the level-up feedback twice.
    if (_viewUpSource) _viewUpSource->OnViewUpChanged.Remove(_viewUpSubscription);
    _viewUpSource = ownActorData.get();
    _viewUpSubscription = _viewUpSource->OnViewUpChanged.Add([this] { OnViewUpChanged(); });
}

void GameFightActor::OnViewUpChanged() {
    if (Owner() != ActorGroupType::Player) return;
    GameFeedback::Raise(FeedbackCue::PlayerLevelUp);
    if (GameEffectManager::IsInited())
        GameEffectManager::Instance()->ShowLevelUpEffect(transform().Position());
}

void GameFightActor::Reset() {
    GameActor::Reset();
    // A start still waiting is stopped first, or it could switch the tree on again after the
    // building was reset.
    if (_aiStart) StopCoroutine(_aiStart);
    _aiStart = 0;
    ChangeActorBehaviorTree(false);
    BreakAllLines();
}

void GameFightActor::RefreshView() {
    RefreshBuildingObjs();
    RefreshLevel();
    RefreshBoxCollider2D();
}

void GameFightActor::RefreshBuildingObjs() {
    if (!ownActorData || ownActorData->IsBarrier()) return;
    const auto* sprites = ActorConfig::Instance().GetBuildingSprites(ownActorData->actorType,
                                                                     ownActorData->actorGroupType);
    const int points = ownActorData->GetPointCount();
    for (std::size_t i = 0; i < itemSpriteRenderers.size(); ++i) {
        engine::SpriteRenderer* r = itemSpriteRenderers[i];
        if (!r) continue;
        if (sprites && i < sprites->size()) r->SetSprite((*sprites)[i]);
        // Items count from 0 and points from 1, so two points show item 1 alone.
        r->gameObject().SetActive(points == static_cast<int>(i) + 1);
    }
}

void GameFightActor::RefreshBoxCollider2D() {
    if (!boxCollider2D || !ownActorData) return;
    const auto* info = ActorConfig::Instance().GetBuildingLevelInfoData(
        ownActorData->actorType, ownActorData->GetPointCount());
    // With no entry for this type and point count, the collider keeps its previous box.
    if (!info) return;
    boxCollider2D->SetOffset(info->boxColliderOffset);
    boxCollider2D->SetSize(info->boxColliderSize);
}

void GameFightActor::RefreshLevel() {
    if (actorLevelPoint)
        actorLevelPoint->Refresh(ownActorData.get(), static_cast<int>(relatedLines.size()));
}

void GameFightActor::CheckPointCount() {
    const int points = ownActorData->GetPointCount();
    // Sprites and collider depend on the point count, not the exact level, so most level changes
    // stop here.
    if (points == lastPointCount) return;
    lastPointCount = points;
    RefreshBuildingObjs();
    RefreshBoxCollider2D();
    OnPointChanged();
}

void GameFightActor::OnHandleAwake() {
    ChangeActorBehaviorTree(false);
}

void GameFightActor::OnHandleEnable() {
    // Zero differs from any real point count, so the first update after switching on rebuilds the
    // look.
    lastPointCount = 0;
    // Both timers start now, or time spent switched off would count towards the first wave and
    // level.
    lastCreateChildTime = lastLevelUpTime = Now();
    if (playerBornEffect) playerBornEffect->SetActive(false);
    RefreshFrozenEffect(false);
    RefreshIntensifyEffect();
    if (App::HasInstance())
        _propSubscription = App::Instance().GetSystem<ActorSystem>().OnPlayerIntensifyChanged.Add(
            [this] { RefreshIntensifyEffect(); });
}

void GameFightActor::OnHandleDisable() {
    if (App::HasInstance())
        App::Instance().GetSystem<ActorSystem>().OnPlayerIntensifyChanged.Remove(_propSubscription);
    _propSubscription = 0;
    if (_viewUpSource) _viewUpSource->OnViewUpChanged.Remove(_viewUpSubscription);
    _viewUpSource = nullptr;
    // Drops every listener on the record, not just this building's, so others must subscribe again
    // after it is switched off.
    if (ownActorData) ownActorData->OnViewUpChanged.Clear();
}
