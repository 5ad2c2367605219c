#include "main/PlayerBot.h"

#include <cmath>
#include <limits>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/LineSystem.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Gestures.h"

namespace {

engine::Vec2 Pos(const GameActor* a) { return a->transform().Position().xy(); }

// Lines of other owners that end at this building.
int Threats(const GameActor* target) {
    int n = 0;
    for (auto& l : App::Instance().GetSystem<LineSystem>().AllLines()) {
        if (l->endGameActor == target && l->beginGameActor && l->beginGameActor->Owner() != target->Owner()) ++n;
    }
    return n;
}

// Our own lines already heading for the target.
int Supporters(const GameActor* target) {
    int n = 0;
    for (auto& l : App::Instance().GetSystem<LineSystem>().AllLines()) {
        if (l->endGameActor == target && l->beginGameActor && l->beginGameActor->Owner() == ActorGroupType::Player) ++n;
    }
    return n;
}

bool OnEmptyGround(engine::Vec2 p) {
    for (engine::Collider2D* c : engine::Engine::Get().physics().OverlapPoint(p)) {
        if (c->gameObject().GetComponent<GameActor>()) return false;
    }
    return std::fabs(p.x) + std::fabs(p.y) > 1e-3f;  // a swipe from the exact origin does nothing
}

}  // namespace

void PlayerBot::Update(double battleSeconds, engine::GestureQueue& gestures) {
    if (gestures.Busy() || battleSeconds < _nextThink) return;
    _nextThink = battleSeconds + ThinkInterval;
    if (!TryCut(gestures)) TryLay(gestures);
}

bool PlayerBot::TryLay(engine::GestureQueue& gestures) {
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    GameFightActor* bestFrom = nullptr;
    GameActor* bestTo = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (GameActor* a : actors.NowLevelActors()) {
        auto* from = dynamic_cast<GameFightActor*>(a);
        if (!from || from->Owner() != ActorGroupType::Player || from->NowActorState() != ActorState::Playing) continue;
        if (from->Type() == ActorType::Building_Tower || from->GetRemainCreateLineCount() <= 0) continue;
        const float power = static_cast<float>(from->ownActorData->level);
        for (GameActor* t : actors.FindCanLinkEnemyActors(*from)) {
            const float dist = engine::Vec2::Distance(Pos(from), Pos(t));
            float cost = static_cast<float>(t->ownActorData->level) - 2.f * static_cast<float>(Supporters(t)) + dist * 3.f;
            if (t->Owner() != ActorGroupType::None) cost -= 4.f;  // weakening an opponent also slows its attacks
            if (t->Type() == ActorType::Building_Tower) cost += 6.f;
            // A weak building that sends everything away stops growing; let it grow first.
            if (power < 6 && t->ownActorData->level > power + 4) cost += 40.f;
            if (cost < bestCost) {
                bestCost = cost;
                bestFrom = from;
                bestTo = t;
            }
        }
        for (GameActor* t : actors.FindCanLinkFriendActors(*from)) {
            const int threats = Threats(t);
            if (threats == 0 || t->ownActorData->IsMax()) continue;
            const float dist = engine::Vec2::Distance(Pos(from), Pos(t));
            const float cost = static_cast<float>(t->ownActorData->level) + dist * 3.f - 6.f * static_cast<float>(threats);
            if (cost < bestCost) {
                bestCost = cost;
                bestFrom = from;
                bestTo = t;
            }
        }
    }
    if (!bestFrom) return false;
    gestures.Drag(Pos(bestFrom), Pos(bestTo));
    return true;
}

bool PlayerBot::TryCut(engine::GestureQueue& gestures) {
    auto& lines = App::Instance().GetSystem<LineSystem>();
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    for (auto& l : lines.AllLines()) {
        GameFightActor* from = l->beginGameActor;
        GameActor* to = l->endGameActor;
        if (!from || !to || from->Owner() != ActorGroupType::Player || to->Owner() != ActorGroupType::Player) continue;
        // A captured target now draws reinforcements; keep them only while it is threatened
        // and not full, or while the sender has nothing better to do.
        const bool full = to->ownActorData->IsMax();
        const bool threatened = Threats(to) > 0;
        if (threatened && !full) continue;
        const bool hasWork = !actors.FindCanLinkEnemyActors(*from).empty();
        auto* toFight = dynamic_cast<GameFightActor*>(to);
        const bool wasted = full && (!toFight || toFight->relatedLines.empty());
        if (!hasWork && !wasted) continue;
        const engine::Vec2 a = l->DrawnBegin().xy(), b = l->DrawnEnd().xy();
        const engine::Vec2 dir = (b - a).Normalized();
        const engine::Vec2 normal{-dir.y, dir.x};
        for (float f : {0.5f, 0.35f, 0.65f}) {
            const engine::Vec2 mid = engine::Vec2::Lerp(a, b, f);
            const engine::Vec2 s = mid - normal * 0.35f, e = mid + normal * 0.35f;
            if (OnEmptyGround(s)) {
                gestures.Swipe(s, e);
                return true;
            }
        }
    }
    return false;
}
