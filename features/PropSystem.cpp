/*
 * Keeps the saved stock and finished-hint flag of each prop, the list of props now working, and
 * what the battle props do to enemies. The two maps are filled once in Init from the catalogue, so
 * ids that are not props there have no entry. Stock changes go through AddProp and UseProp, which
 * store the value first and then tell listeners. ApplyBattleEffect picks the targets and hands the
 * actual hit to the effect manager as a callback, or runs it directly when there is none. It takes
 * nothing from the stock; the caller has settled the payment.
 */
#include "features/PropSystem.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "features/GoodsConfig.h"
#include "framework/GameFeedback.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

const PropData* PropConfig::FindPropData(int id) const {
    for (auto& p : propDatas) {
        if (p.propID == id) return &p;
    }
    return nullptr;
}

void PropSystem::Init() {
    const auto props = GoodsConfig::Instance().FindAllPropDatas();
    for (const GoodsData* g : props) {
        auto stock =
            std::make_unique<PersistenceData<int>>(StringFormat("PropSystem_{0}", g->IntID), 2);
        // Brings a saved stock back into range: -3 becomes 0, and anything above MaxStock becomes
        // MaxStock.
        if (stock->Value() < 0 || stock->Value() > MaxStock)
            stock->Reset(stock->Value() < 0 ? 0 : MaxStock,
                         StringFormat("a stock outside 0..{0}", MaxStock));
        PropCounts[g->IntID] = std::move(stock);
    }
    for (const GoodsData* g : props) {
        FinishGuideProps[g->IntID] = std::make_unique<PersistenceData<int>>(
            StringFormat("PropSystem_FinishGuide_{0}", g->IntID), 0);
    }
}

PersistenceData<int>* PropSystem::FindProp(int id) {
    auto it = PropCounts.find(id);
    if (it == PropCounts.end()) {
        Tessel::Log::Error(StringFormat("[Error] PropSystem FindProp Can't Find ID:{0}", id));
        return nullptr;
    }
    return it->second.get();
}

void PropSystem::AddProp(int id, int count) {
    auto* stock = FindProp(id);
    if (!stock) return;
    stock->SetValue(stock->Value() + count);
    OnPropCountChanged.Invoke(id, stock->Value());
}

void PropSystem::UseProp(int id, int count) {
    auto* stock = FindProp(id);
    if (!stock) return;
    // Stops at 0: using 3 from a stock of 1 leaves 0, and listeners are told all the same.
    stock->SetValue(std::max(0, stock->Value() - count));
    OnPropCountChanged.Invoke(id, stock->Value());
}

bool PropSystem::HasFinishGuide(int id) const {
    auto it = FinishGuideProps.find(id);
    // Only a stored 1 counts as finished; an unknown id reads as unfinished and, unlike in
    // FindProp, logs nothing.
    return it != FinishGuideProps.end() && it->second->Value() == 1;
}

void PropSystem::FinishGuide(int id) {
    auto it = FinishGuideProps.find(id);
    if (it != FinishGuideProps.end()) it->second->SetValue(1);
}

bool PropSystem::CheckPropWorking(int id) const {
    return std::find(workingProps.begin(), workingProps.end(), id) != workingProps.end();
}

void PropSystem::AddWorkProp(int id) {
    // An id is listed once at most and uses are not counted, so a single RemoveWorkProp ends it
    // however often it was added.
    if (CheckPropWorking(id)) return;
    workingProps.push_back(id);
    // The battle's copy is updated before the event, so listeners already find it in the new
    // state.
    PushIntensify();
    OnWorkingPropChanged.Invoke();
}

void PropSystem::RemoveWorkProp(int id) {
    if (!CheckPropWorking(id)) return;
    std::erase(workingProps, id);
    PushIntensify();
    OnWorkingPropChanged.Invoke();
}

// The battle keeps its own copy of the booster's state, as it may not ask the props.
void PropSystem::PushIntensify() {
    App::Instance().GetSystem<ActorSystem>().SetPlayerIntensify(
        CheckPropWorking(static_cast<int>(GoodIDs::Intensify)),
        GetPropIntensifyCreateChildOffset());
}

float PropSystem::GetPropIntensifyCreateChildOffset() const {
    return CheckPropWorking(static_cast<int>(GoodIDs::Intensify)) ? 0.5f : 1.0f;
}

GameActor* PropSystem::FindBombTargetActor() const {
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    std::vector<GameActor*> list = actors.FindEnemyFightCanActionActors(ActorGroupType::Player);
    // Enemies able to act come first; the rest are considered only when there are none.
    if (list.empty()) list = actors.FindEnemyFightActors(ActorGroupType::Player);
    if (list.empty()) return nullptr;
    // Highest level first, with ties in list order: levels 3, 7, 7 pick the first 7. The
    // comparison reads ownActorData unchecked, so every listed actor must have it.
    std::stable_sort(list.begin(), list.end(), [](GameActor* a, GameActor* b) {
        return a->ownActorData->level > b->ownActorData->level;
    });
    return list.front();
}

void PropSystem::HandlePropBomb(GameActor* actor) {
    // The actor is null when the target was destroyed before the bomb landed.
    if (!actor || !actor->ownActorData) return;
    actor->ownActorData->ChangeLevelToZero();
    if (auto* fight = dynamic_cast<GameFightActor*>(actor)) fight->BreakAllLines();
}

std::vector<GameActor*> PropSystem::FindFrozenTargetActors() const {
    return App::Instance().GetSystem<ActorSystem>().FindEnemyFightActors(ActorGroupType::Player);
}

void PropSystem::HandlePropFrozen(GameActor* actor) {
    // The cast also turns a null actor into null, so one check covers both cases.
    auto* fight = dynamic_cast<GameFightActor*>(actor);
    if (!fight) return;
    fight->EnterState(ActorState::Frozen);
    fight->RefreshFrozenEffect(true);
    // The building may be destroyed before the freeze ends, so the delayed job holds it weakly.
    engine::Weak<GameFightActor> weak = engine::MakeWeak(fight);
    JobUtils::Delay(FrozenSeconds, [weak] {
        GameFightActor* a = weak.Get();
        if (!a) return;
        // A freeze that ends during a pause leaves the building waiting for the resume.
        const bool paused =
            GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Pause;
        // Only a building still frozen is released; a state it entered meanwhile is kept. The
        // frozen look is removed either way.
        if (a->NowActorState() == ActorState::Frozen)
            a->EnterState(paused ? ActorState::Pause : ActorState::Playing);
        a->RefreshFrozenEffect(false);
    });
}

void PropSystem::ApplyBattleEffect(int id) {
    GameEffectManager* effects =
        GameEffectManager::IsInited() ? GameEffectManager::Instance() : nullptr;
    switch (static_cast<GoodIDs>(id)) {
        case GoodIDs::Frozen: {
            GameFeedback::Raise(FeedbackCue::FrozenFire);
            auto targets = FindFrozenTargetActors();
            auto hit = [this] {
                // Targets are looked up again when the hit lands, so a building that changed sides
                // during the effect is judged by its side at that moment. The list above serves
                // the effect only and lives no longer than this block.
                for (GameActor* a : FindFrozenTargetActors()) HandlePropFrozen(a);
            };
            if (effects) {
                effects->ShowPropFrozenEffect(&targets, hit);
            } else {
                hit();
            }
            break;
        }
        case GoodIDs::Intensify:
            GameFeedback::Raise(FeedbackCue::Intensify);
            // The lasting part of the booster does not start here but in AddWorkProp, which passes
            // the new state to the battle.
            HandlePropIntensify();
            break;
        case GoodIDs::Bomb: {
            GameActor* target = FindBombTargetActor();
            if (!target) break;
            GameFeedback::Raise(FeedbackCue::BombFire);
            // The target may be gone by the time the effect calls hit; the weak reference then
            // gives null, which HandlePropBomb ignores.
            engine::Weak<GameActor> weak = engine::MakeWeak(target);
            auto hit = [this, weak] { HandlePropBomb(weak.Get()); };
            if (effects) {
                effects->ShowPropBombFireEffect(target->transform().Position(), hit);
            } else {
                hit();
            }
            break;
        }
        default:
            break;
    }
}
