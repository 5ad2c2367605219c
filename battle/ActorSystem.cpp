/*
 * Keeps the registry of a battle: the actors on the map, the troops under way, and pools of both
 * for reuse. CreateMoveChild takes a troop from its pool and lists it, SetRoute files it under the
 * line it walks, and RecoverChild undoes both and pools it again. Routes let a range search skip
 * whole lines of troops, while the link searches keep what a boxed-in building reaches until the
 * map's shapes change. Several const searches write shared scratch buffers, so they must not run
 * at the same time. OnActorDead decides when the battle ends.
 */
#include "battle/ActorSystem.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <bit>

#include "app/App.h"
#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "battle/ActorPerfabConfig.h"
#include "battle/GameFightActor.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/BlockPool.h"
#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "framework/Log.h"

namespace {
// Erases the first match and keeps the order of the rest, which matters because the place in the
// actor list breaks ties between equal scores.
template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
// Unowned buildings pass this test as well; only barriers and actors without data fail it.
bool IsFighting(const GameActor* a) {
    return a->ownActorData && !a->ownActorData->IsBarrier();
}
// Link candidates of g before the viability test.
bool IsEnemyCandidate(const GameActor* a, const GameFightActor& g) {
    return a->Owner() != g.Owner() && IsFighting(a) && !g.HasAttackTarget(a);
}
// The building itself has its own owner, so it has to be excluded by address here, which the enemy
// test gets for free.
bool IsFriendCandidate(const GameActor* a, const GameFightActor& g) {
    return a != &g && a->Owner() == g.Owner() && IsFighting(a) && !g.HasAttackTarget(a);
}
// How far a troop may stray from its route's line: rounding on the way, far less
// than this even thousands of units from the origin.
constexpr double ROUTE_MARGIN = 0.05;
// Measures in the plane and ignores z. The projection is clamped to the ends: for the segment
// (0,0) to (4,0) and the point (5,3), t is cut from 1.25 to 1 and the result is 1 + 9 = 10. A
// segment of no length leaves t at 0 and gives the distance to its start.
double SqrDistanceToSegment(engine::Vec3 p, engine::Vec2 a, engine::Vec2 b) {
    const double abx = static_cast<double>(b.x) - a.x, aby = static_cast<double>(b.y) - a.y;
    const double apx = static_cast<double>(p.x) - a.x, apy = static_cast<double>(p.y) - a.y;
    const double len2 = abx * abx + aby * aby;
    const double t = len2 > 0 ? std::clamp((apx * abx + apy * aby) / len2, 0.0, 1.0) : 0.0;
    const double dx = apx - t * abx, dy = apy - t * aby;
    return dx * dx + dy * dy;
}
}  // namespace

// First slot to try for a key. The mask is the table size minus one, which covers the table only
// if the size is a power of two; it starts at 64 or more and grows by doubling.
std::size_t ActorSystem::RouteHome(const RouteKey& k, std::size_t mask) {
    std::uint64_t h = 0;
    for (const std::uint32_t b : k.bits) h = (h ^ b) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29)) & mask;
}

// Rebuilds the table from the routes that have troops, since the home of a key depends on the
// table's size. Entries are route indices plus one, leaving 0 for an empty slot.
void ActorSystem::GrowRouteSlots(std::size_t size) {
    _routeSlots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t r = 0; r < _routes.size(); ++r) {
        if (!_routes[r].troops) continue;
        std::size_t i = RouteHome(_routes[r].key, mask);
        while (_routeSlots[i]) i = (i + 1) & mask;
        _routeSlots[i] = static_cast<std::uint32_t>(r + 1);
    }
}

// Gives the index of the route with exactly these ends, listing a new one if needed. The ends are
// compared as bits, so the way back is a separate route. A new route has no troops yet, and the
// caller must add one at once, because GrowRouteSlots leaves out routes without troops.
std::size_t ActorSystem::FindOrAddRoute(engine::Vec2 from, engine::Vec2 to) {
    const RouteKey key{{std::bit_cast<std::uint32_t>(from.x), std::bit_cast<std::uint32_t>(from.y),
                        std::bit_cast<std::uint32_t>(to.x), std::bit_cast<std::uint32_t>(to.y)}};
    // Keeps at least half of the slots empty, so that probing always meets an empty one and stops.
    // With 64 slots, the 33rd route makes the table grow to 128.
    if ((_listedRoutes + 1) * 2 > _routeSlots.size())
        GrowRouteSlots(std::max<std::size_t>(64, _routeSlots.size() * 2));
    const std::size_t mask = _routeSlots.size() - 1;
    std::size_t i = RouteHome(key, mask);
    for (; _routeSlots[i]; i = (i + 1) & mask) {
        if (_routes[_routeSlots[i] - 1].key == key) return _routeSlots[i] - 1;
    }
    std::size_t r = _routes.size();
    if (!_freeRoutes.empty()) {
        r = _freeRoutes.back();
        _freeRoutes.pop_back();
        _routes[r] = {from, to, nullptr, key};
    } else {
        _routes.push_back({from, to, nullptr, key});
    }
    _routeSlots[i] = static_cast<std::uint32_t>(r + 1);
    ++_listedRoutes;
    return r;
}

// Takes an empty route out of the table and frees its index for reuse. The route's record is left
// as it is, as its key is still needed to find the slot.
void ActorSystem::UnlistRoute(std::size_t route) {
    // Linear probing: later entries that could sit in the freed place move back.
    const std::size_t mask = _routeSlots.size() - 1;
    std::size_t hole = RouteHome(_routes[route].key, mask);
    while (_routeSlots[hole] != route + 1) hole = (hole + 1) & mask;
    for (std::size_t j = (hole + 1) & mask; _routeSlots[j]; j = (j + 1) & mask) {
        const std::size_t home = RouteHome(_routes[_routeSlots[j] - 1].key, mask);
        // An entry may stay if its home lies after the hole and not beyond its own slot, counted
        // around the table's end. With the hole at 2 and an entry at 4, home 3 stays, but home 2
        // must move back, or a search from 2 would stop at the hole. The second form covers j
        // having wrapped past the end.
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        _routeSlots[hole] = _routeSlots[j];
        hole = j;
    }
    _routeSlots[hole] = 0;
    --_listedRoutes;
    _freeRoutes.push_back(route);
}

// Reuses a pooled actor of the type or builds one from its template. Null comes back for missing
// data, a missing template or a template without a GameActor, and nothing is listed then. The
// actor is switched on last, when its data, position and place in the list are set.
GameActor* ActorSystem::CreateActor(engine::GameObject* actorRoot,
                                    std::shared_ptr<ActorData> actorData) {
    if (!actorData) return nullptr;
    GameActor* actor = nullptr;
    auto& pool = actorPool[actorData->actorType];
    if (!pool.Empty()) {
        actor = pool.Pop();
    } else {
        const auto* perfab = ActorPerfabConfig::Instance().GetActorPerfabData(actorData->actorType);
        if (!perfab) {
            Tessel::Log::Error(std::string("No actor template for type ") +
                               ActorTypeName(actorData->actorType));
            return nullptr;
        }
        engine::GameObject* obj =
            engine::Engine::Get().world().Instantiate(perfab->obj, actorRoot, {}, false);
        actor = obj ? obj->GetComponent<GameActor>() : nullptr;
        if (!actor) {
            Tessel::Log::Error("Actor template " + perfab->obj + " has no GameActor");
            return nullptr;
        }
    }
    actor->Init(actorData);
    actor->AddDeadAction([this](GameActor* a) { OnActorDead(a); });
    actor->transform().SetPosition({actorData->actorPos.x, actorData->actorPos.y, 0});
    _nowLevelActors.push_back(actor);
    actor->gameObject().SetActive(true);
    return actor;
}

// Switches the actor off and moves it from the map's list to the pool of its type. Erasing it from
// the pool before pushing keeps it there once even when it is recovered twice.
void ActorSystem::RecoverActor(GameActor* gameActor) {
    if (!gameActor || !gameActor->IsAlive()) return;
    gameActor->gameObject().SetActive(false);
    EraseOne(_nowLevelActors, gameActor);
    auto& pool = actorPool[gameActor->Type()];
    pool.Erase(gameActor);
    pool.Push(gameActor);
}

// Takes a troop out of play. Switching it off runs its OnDisable, which stops the walk. A second
// call finds no list slot, no route and _pooled already set, so it does not pool the troop twice.
void ActorSystem::RecoverChild(ActorChild* actorChild) {
    if (!actorChild || !actorChild->IsAlive()) return;
    actorChild->gameObject().SetActive(false);
    actorChild->transform().SetPosition({0, 0, 0});
    const std::size_t idx = actorChild->_registryIndex;
    if (idx < nowLevelActorChilds.size() && nowLevelActorChilds[idx] == actorChild) {
        // Leaves a hole instead of erasing, so the other troops keep their indices and a loop over
        // the list is not disturbed.
        nowLevelActorChilds[idx] = nullptr;
        _childsDirty = true;
        ++_childHoles;
    }
    actorChild->_registryIndex = static_cast<std::size_t>(-1);
    LeaveRoute(*actorChild);
    if (!actorChild->_pooled) {
        actorChild->_pooled = true;
        actorChildPool[actorChild->ChildData.actorType].Push(actorChild);
    }
}

// Closes the holes first, so callers see no null entries. The reference is to the live list:
// recovering a troop during a loop turns its entry to null, and sending one may move the storage.
const std::vector<ActorChild*>& ActorSystem::NowLevelActorChilds() const {
    CompactChilds();
    return nowLevelActorChilds;
}

void ActorSystem::CompactChilds() const {
    if (!_childsDirty) return;
    // Removal keeps the order, so the list stays sorted by sending; the indices are then written
    // anew because entries have shifted.
    std::erase(nowLevelActorChilds, nullptr);
    for (std::size_t i = 0; i < nowLevelActorChilds.size(); ++i)
        nowLevelActorChilds[i]->_registryIndex = i;
    _childsDirty = false;
    _childHoles = 0;
}

// Moves a troop to the route between two points and puts it at the head of that route's chain.
// Finding the route comes first, so a troop already on it is left in place.
void ActorSystem::SetRoute(ActorChild& child, engine::Vec2 from, engine::Vec2 to) {
    const std::size_t r = FindOrAddRoute(from, to);
    if (child._route == r) return;
    LeaveRoute(child);
    TroopRoute& route = _routes[r];
    child._route = r;
    child._routeNext = route.troops;
    if (route.troops) route.troops->_routePrev = &child;
    route.troops = &child;
}

// Unhooks a troop from its route's chain in constant time, and unlists the route when it was the
// last one there. The cleared links and index make a repeated call do nothing, and SetRoute relies
// on the null _routePrev when it makes the troop a new head.
void ActorSystem::LeaveRoute(ActorChild& child) {
    if (child._route >= _routes.size()) return;
    if (child._routePrev) {
        child._routePrev->_routeNext = child._routeNext;
    } else {
        _routes[child._route].troops = child._routeNext;
    }
    if (child._routeNext) child._routeNext->_routePrev = child._routePrev;
    if (!_routes[child._route].troops) UnlistRoute(child._route);
    child._routePrev = child._routeNext = nullptr;
    child._route = static_cast<std::size_t>(-1);
}

// Finds troops of other owners within range, the limit included, in the order they were sent. A
// route is skipped whole when its segment is farther away than the range plus the margin: for a
// range of 1.3 the squared distance is held against 1.35 squared, 1.8225. The result is a shared
// buffer that the next call overwrites.
const std::vector<ActorChild*>& ActorSystem::FindEnemyChildsInRange(ActorGroupType myGroup,
                                                                    engine::Vec3 at,
                                                                    float range) const {
    _inRange.clear();
    const double reach = static_cast<double>(range) + ROUTE_MARGIN;
    for (const TroopRoute& route : _routes) {
        if (!route.troops || SqrDistanceToSegment(at, route.from, route.to) > reach * reach)
            continue;
        for (ActorChild* c = route.troops; c; c = c->_routeNext) {
            if (c->ChildData.groupType == myGroup) continue;
            if (engine::Vec3::Distance(c->gameObject().transform().Position(), at) <= range)
                _inRange.push_back(c);
        }
    }
    // Routes reuse freed indices and chain their newest troop first, so the order of collection
    // says nothing about the order of sending.
    std::sort(_inRange.begin(), _inRange.end(), [](const ActorChild* a, const ActorChild* b) {
        return a->_sendOrder < b->_sendOrder;
    });
    return _inRange;
}

// Empties the map into the pools. The troops are recovered before the route tables are cleared,
// because leaving a route reads those tables.
void ActorSystem::RecoverAllObj() {
    // Copies, since recovering takes them off the lists; kept, since a lost battle
    // recovers everything in its deciding frame.
    _recoverActors.assign(_nowLevelActors.begin(), _nowLevelActors.end());
    const auto& childs = NowLevelActorChilds();
    _recoverChilds.assign(childs.begin(), childs.end());
    for (GameActor* a : _recoverActors) {
        a->Reset();
        RecoverActor(a);
    }
    for (ActorChild* c : _recoverChilds) {
        c->actorState = ActorState::Pause;
        c->PauseMove();
        RecoverChild(c);
    }
    _nowLevelActors.clear();
    _reach.clear();
    nowLevelActorChilds.clear();
    _childHoles = 0;
    _routes.clear();
    _freeRoutes.clear();
    // The slot table is zeroed but keeps its size, so the room reserved for routes lasts into the
    // next level.
    std::fill(_routeSlots.begin(), _routeSlots.end(), 0);
    _listedRoutes = 0;
}

// Makes the record a troop carries from its sender's type and owner. Without a config row for the
// type, attack, life and reinforcement keep their defaults of 1.
ActorChildData ActorSystem::GetChildData(const ActorData& actorData) const {
    ActorChildData data;
    data.groupType = actorData.actorGroupType;
    data.actorType = actorData.actorType;
    data.moveSpeed = 1.8f;
    if (const auto* b = ActorConfig::Instance().GetActorBuildingData(actorData.actorType)) {
        data.attack = b->childAttack;
        data.life = b->childLife;
        data.addToOur = b->childAddToOur;
    }
    return data;
}

// Fills the pool of one type up to count troops, then reserves room in the lists, routes, tweens
// and physics that those troops will use. The sizes depend on the actors now on the map, so those
// have to be created first to be counted.
void ActorSystem::PrewarmChilds(engine::GameObject* root, ActorType type, std::size_t count) {
    auto& pool = actorChildPool[type];
    const auto* perfab = ActorPerfabConfig::Instance().GetChildPerfabData(type);
    if (!perfab) return;
    auto& world = engine::Engine::Get().world();
    const std::size_t longestName = ActorConfig::Instance().LongestChildSpriteName();
    pool.Reserve(count);
    while (pool.Size() < count) {
        engine::GameObject* obj = world.Instantiate(perfab->obj, root, {}, false);
        auto* child = obj ? obj->GetComponent<ActorChild>() : nullptr;
        if (!child) return;
        // Room for the longest picture name, so that turning to face a target never
        // grows a name.
        for (engine::SpriteRenderer* r : child->itemSpriteRenderers) {
            if (r) r->ReserveSprite(longestName);
        }
        child->_pooled = true;
        pool.Push(child);
    }
    // Every pooled troop may be under way at once, each on a route of its own.
    std::size_t troops = 0;
    for (auto& [t, p] : actorChildPool) troops += p.Size();
    troops += NowLevelActorChilds().size();
    nowLevelActorChilds.reserve(troops);
    _routes.reserve(troops);
    _freeRoutes.reserve(troops);
    // The same half-empty rule as in FindOrAddRoute, applied ahead of time: 100 troops need 202
    // slots, so 64 doubles twice to 256.
    std::size_t slots = std::max<std::size_t>(64, _routeSlots.size());
    while ((troops + 1) * 2 > slots) slots *= 2;
    if (slots > _routeSlots.size()) GrowRouteSlots(slots);
    _inRange.reserve(troops);
    ReserveSearches(troops);
    auto& eng = engine::Engine::Get();
    eng.tweens().Reserve(troops);
    // Delays and routines started in battle (a job, its driver, its task) take their
    // frames from the block pool.
    engine::BlockPool::Reserve(RoutineBlocks);
    // The troops' colliders beside what the scene has: the buildings' (a few each), the
    // ground's, the effects'.
    eng.physics().Reserve(troops + 4 * _nowLevelActors.size() + 256);
}

// Sizes the search buffers for the actors on the map and the given number of troops, so that
// searches in battle need not grow them.
void ActorSystem::ReserveSearches(std::size_t troops) {
    const std::size_t actors = _nowLevelActors.size();
    _scored.reserve(actors);
    _blockers.Reserve(actors);
    _shapes.reserve(actors);
    _recoverActors.reserve(actors);
    _recoverChilds.reserve(troops);
    // Every building may be boxed in at some time: its entry waits, marked empty.
    _reach.reserve(actors);
    // Counts the actors per type, since each pool may have to take back every actor of its type at
    // once.
    std::map<ActorType, std::size_t> ofType;
    for (GameActor* a : _nowLevelActors) ++ofType[a->Type()];
    for (auto& [type, count] : ofType) actorPool[type].Reserve(count);
    for (GameActor* a : _nowLevelActors) {
        Reach& r = _reach[a];
        r.reachable.reserve(actors);
        // A tower sees at most every troop under way and every building.
        if (auto* fight = dynamic_cast<GameFightActor*>(a))
            fight->ReserveTreeLists(troops + actors);
    }
}

// Sends one troop from father to target. Null means the sender has no data or no troop could be
// made. The troop is listed and numbered before HandleMoveToTarget runs, and switched on only
// after it.
engine::GameObject* ActorSystem::CreateMoveChild(engine::GameObject* root, GameFightActor* father,
                                                 GameActor* target, const LineModelPtr& line) {
    if (!father || !father->ownActorData) return nullptr;
    ActorChildData data = GetChildData(*father->ownActorData);
    ActorChild* child = nullptr;
    auto& pool = actorChildPool[data.actorType];
    if (pool.Empty()) {
        // More under way than the level was sized for: a whole block more, counted.
        const auto* perfab = ActorPerfabConfig::Instance().GetChildPerfabData(data.actorType);
        if (!perfab) {
            Tessel::Log::Error(std::string("No troop template for type ") +
                               ActorTypeName(data.actorType));
            return nullptr;
        }
        PrewarmChilds(root, data.actorType, ChildGrowBlock);
        if (pool.Empty()) {
            Tessel::Log::Error("Troop template " + perfab->obj + " has no ActorChild");
            return nullptr;
        }
        // The pool was empty before the call, so its size now is the number of troops added.
        _grownChilds += pool.Size();
    }
    child = pool.Pop();
    child->_pooled = false;
    // Spent troops leave holes that nothing else may sweep up now that towers do not walk the list.
    if (_childHoles * 2 > nowLevelActorChilds.size()) CompactChilds();
    child->_registryIndex = nowLevelActorChilds.size();
    child->_sendOrder = ++_sentChilds;
    nowLevelActorChilds.push_back(child);
    child->HandleMoveToTarget(father, target, line, data);
    child->gameObject().SetActive(true);
    return &child->gameObject();
}

// Stores the factor by which GetCreateChildTime multiplies the player's interval, and tells
// listeners only when something changed.
void ActorSystem::SetPlayerIntensify(bool working, float createChildOffset) {
    if (working == _playerIntensifyWorking && createChildOffset == _playerCreateChildOffset) return;
    _playerIntensifyWorking = working;
    _playerCreateChildOffset = createChildOffset;
    OnPlayerIntensifyChanged.Invoke();
}

void ActorSystem::AllActorStartGame() {
    // Loops over a copy, so the walk stays valid if starting an actor changes the list.
    auto actors = _nowLevelActors;
    for (GameActor* a : actors) a->StartGame();
}

// A frozen building stays frozen through a pause: its freeze ends on its own clock.
void ActorSystem::PauseAllActor() {
    for (GameActor* a : _nowLevelActors) {
        if (a->NowActorState() != ActorState::Frozen) a->EnterState(ActorState::Pause);
    }
    for (ActorChild* c : NowLevelActorChilds()) {
        c->actorState = ActorState::Pause;
        c->PauseMove();
    }
}

// Undoes PauseAllActor: actors that are not frozen and the listed troops go back to Playing,
// whatever state they were in before.
void ActorSystem::ContinueAllActor() {
    for (GameActor* a : _nowLevelActors) {
        if (a->NowActorState() != ActorState::Frozen) a->EnterState(ActorState::Playing);
    }
    for (ActorChild* c : NowLevelActorChilds()) {
        c->actorState = ActorState::Playing;
        c->ResumeMove();
    }
}

// Ends the battle by counting the fighting buildings on the map by owner; which actor died does
// not matter. Unowned buildings count among the others, so the player has to take those too. With
// none of either left the level is passed, since that case is tested first.
void ActorSystem::OnActorDead(GameActor* /*gameActor*/) {
    int players = 0, others = 0;
    for (GameActor* a : _nowLevelActors) {
        if (!IsFighting(a)) continue;
        if (a->Owner() == ActorGroupType::Player) {
            ++players;
        } else {
            ++others;
        }
    }
    if (others <= 0) {
        App::Instance().GetSystem<LevelSystem>().PassLevel();
    } else if (players <= 0) {
        App::Instance().GetSystem<LevelSystem>().FailLevel();
    }
}

// A troop dies from one tower hit whatever life it had left, while a building handles the hit
// itself. A target that no longer exists is ignored, and so are barriers.
void ActorSystem::TowerAttackToActor(engine::GameObject* targetObj) {
    if (engine::IsNull(targetObj)) return;
    if (auto* child = targetObj->GetComponent<ActorChild>()) {
        child->ChildData.life = 0;
        child->DoDead();
    } else if (auto* building = targetObj->GetComponent<GameFightActor>()) {
        if (IsFighting(building)) building->AttackByTower();
    }
}

GameActor* ActorSystem::FindActorByID(int actorID) const {
    for (GameActor* a : _nowLevelActors) {
        if (a->ownActorData && a->ownActorData->actorID == actorID) return a;
    }
    return nullptr;
}

std::vector<GameActor*> ActorSystem::FindFightActors() const {
    std::vector<GameActor*> out;
    for (GameActor* a : _nowLevelActors) {
        if (IsFighting(a)) out.push_back(a);
    }
    return out;
}

// Unowned buildings count as enemies here; FindEnemyFightCanActionActors is the variant that
// leaves them out.
std::vector<GameActor*> ActorSystem::FindEnemyFightActors(ActorGroupType myGroup) const {
    std::vector<GameActor*> out;
    for (GameActor* a : _nowLevelActors) {
        if (IsFighting(a) && a->Owner() != myGroup) out.push_back(a);
    }
    return out;
}

std::vector<GameActor*> ActorSystem::FindEnemyFightCanActionActors(ActorGroupType myGroup) const {
    std::vector<GameActor*> out;
    for (GameActor* a : _nowLevelActors) {
        if (IsFighting(a) && a->Owner() != ActorGroupType::None && a->Owner() != myGroup)
            out.push_back(a);
    }
    return out;
}

// Shared by the list search below and by callers that test a single actor. Unowned buildings with
// power pass.
bool ActorSystem::IsHasPowerEnemyFightActor(const GameActor& a, ActorGroupType myGroup) {
    return IsFighting(&a) && a.Owner() != myGroup && a.ownActorData->level > 0;
}

std::vector<GameActor*> ActorSystem::FindHasPowerEnemyFightActors(ActorGroupType myGroup) const {
    std::vector<GameActor*> out;
    for (GameActor* a : _nowLevelActors) {
        if (IsHasPowerEnemyFightActor(*a, myGroup)) out.push_back(a);
    }
    return out;
}

std::vector<ActorChild*> ActorSystem::FindEnemyChilds(ActorGroupType myGroup) const {
    std::vector<ActorChild*> out;
    for (ActorChild* c : NowLevelActorChilds()) {
        if (c->ChildData.groupType != myGroup) out.push_back(c);
    }
    return out;
}

// Lists, in map order, the candidates a line from g can reach. The blockers are gathered once for
// the starting point, and the cheap candidate test runs before the viability test.
std::vector<GameActor*> ActorSystem::CanLinkActors(const GameFightActor& g,
                                                   CandidateTest isCandidate) const {
    std::vector<GameActor*> out;
    const engine::Vec3 from = g.transform().Position();
    _blockers.Take(_nowLevelActors, from);
    for (GameActor* a : _nowLevelActors) {
        if (isCandidate(a, g) && _blockers.Viable(from, a->transform().Position()))
            out.push_back(a);
    }
    return out;
}

std::vector<GameActor*> ActorSystem::FindCanLinkEnemyActors(const GameFightActor& g) const {
    return CanLinkActors(g, IsEnemyCandidate);
}

std::vector<GameActor*> ActorSystem::FindCanLinkFriendActors(const GameFightActor& g) const {
    return CanLinkActors(g, IsFriendCandidate);
}

namespace {
// Bit for bit: a zero's sign can change where a line meets a bar.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
// Used to detect change, not to compare positions: 0 and -0 count as different here, though ==
// would call them equal.
bool SameBits(engine::Vec3 a, engine::Vec3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
}  // namespace

// Compares the actors' present shapes with the last snapshot and raises the version if one differs
// or their number changed. Reachability stored under an older version then no longer counts.
void ActorSystem::RefreshShapes() const {
    bool same = _shapes.size() == _nowLevelActors.size();
    _shapes.resize(_nowLevelActors.size());
    for (std::size_t i = 0; i < _nowLevelActors.size(); ++i) {
        const GameActor* a = _nowLevelActors[i];
        ActorShape now{a,
                       a->transform().Position(),
                       a->ownActorData ? a->ownActorData->actorPos : engine::Vec3{},
                       a->rangeRadiusX,
                       a->rangeRadiusY,
                       a->gameObject().activeInHierarchy()};
        ActorShape& was = _shapes[i];
        if (same && (was.actor != now.actor || !SameBits(was.position, now.position) ||
                     !SameBits(was.crossAt, now.crossAt) || !SameBits(was.radiusX, now.radiusX) ||
                     !SameBits(was.radiusY, now.radiusY) || was.shown != now.shown))
            same = false;
        // Runs for every actor even after a difference is found, or the rest of the snapshot would
        // stay old and report a change again next time.
        was = now;
    }
    if (!same) ++_shapesVersion;
}

// Picks the reachable candidate with the lowest score, the earlier in the list on a tie, or null.
// taken says that the blockers for g are already gathered, checked that the shapes were compared;
// both pass on to a second search by the same building.
GameActor* ActorSystem::BestViable(const GameFightActor& g, CandidateTest isCandidate, bool& taken,
                                   bool& checked) const {
    // The same pick as sorting the viable candidates by score (stably) and taking the
    // first, but the costly viability test runs only from the best score upwards
    // until one passes.
    const engine::Vec3 from = g.transform().Position();
    // An entry exists with a version other than 0 only after a full search found nothing reachable
    // among its candidates. Since then owners or links may have changed, so the candidates are
    // tested and scored again and only the reachability is reused.
    if (auto kept = _reach.find(&g); kept != _reach.end() && kept->second.shapes != 0) {
        if (!checked) RefreshShapes();
        checked = true;
        const Reach& r = kept->second;
        // The flags are matched to actors by list index, which is valid because the version also
        // covers which actor stands at which place.
        if (r.shapes == _shapesVersion && SameBits(r.from, from)) {
            // The lowest score among the reachable candidates, the earliest on a tie.
            GameActor* pick = nullptr;
            float pickScore = 0;
            for (std::size_t i = 0; i < r.reachable.size(); ++i) {
                GameActor* a = _nowLevelActors[i];
                if (!r.reachable[i] || !isCandidate(a, g)) continue;
                const float score = a->GetScore(g);
                if (!pick || score < pickScore) {
                    pick = a;
                    pickScore = score;
                }
            }
            return pick;
        }
        // Marks the entry as empty but keeps its storage, and the full search below takes over.
        kept->second.shapes = 0;
    }
    _scored.clear();
    for (std::size_t i = 0; i < _nowLevelActors.size(); ++i) {
        GameActor* a = _nowLevelActors[i];
        if (isCandidate(a, g)) _scored.push_back({a->GetScore(g), i, a});
    }
    if (_scored.empty()) return nullptr;
    const auto before = [](const ScoredActor& x, const ScoredActor& y) {
        // Equal scores fall back to the list order, which makes the order total and the result of
        // an unstable sort repeatable.
        return x.score < y.score || (!(y.score < x.score) && x.order < y.order);
    };
    // Mostly the best one is reachable: it is found without sorting, and the blockers
    // are gathered only when it is not. Orders are unique, so the best is the first
    // of the sorted list.
    std::iter_swap(_scored.begin(), std::min_element(_scored.begin(), _scored.end(), before));
    const engine::Vec3 best = _scored[0].actor->transform().Position();
    if (taken ? _blockers.Viable(from, best)
              : App::Instance().GetSystem<LineSystem>().CheckLineViable(from, best))
        return _scored[0].actor;
    // The first entry has just failed and is left out of the sort. Swapping it forward moved
    // another entry, but the order number each one carries still settles ties correctly.
    std::sort(_scored.begin() + 1, _scored.end(), before);
    if (!taken) _blockers.Take(_nowLevelActors, from);
    taken = true;
    for (std::size_t i = 1; i < _scored.size(); ++i) {
        if (_blockers.Viable(from, _scored[i].actor->transform().Position()))
            return _scored[i].actor;
    }
    // Boxed in: what it reaches, every actor of the map tested once.
    if (!checked) RefreshShapes();
    checked = true;
    Reach& r = _reach[&g];
    r.shapes = _shapesVersion;
    r.from = from;
    r.reachable.resize(_nowLevelActors.size());
    // Tests every actor, not just this search's candidates, so that one entry serves both the
    // enemy and the friend search and outlasts changes of owner.
    for (std::size_t i = 0; i < _nowLevelActors.size(); ++i)
        r.reachable[i] = _blockers.Viable(from, _nowLevelActors[i]->transform().Position());
    return nullptr;
}

GameActor* ActorSystem::FindCanLinkBestScoreEnemyActor(const GameFightActor& g) const {
    bool taken = false, checked = false;
    return BestViable(g, IsEnemyCandidate, taken, checked);
}

GameActor* ActorSystem::FindCanLinkFriendActor(const GameFightActor& g) const {
    bool taken = false, checked = false;
    return BestViable(g, IsFriendCandidate, taken, checked);
}

// A friend is looked for only when no enemy can be reached, however good the friend's score.
GameActor* ActorSystem::FindCanLinkTarget(const GameFightActor& g) const {
    // Nothing moves between the two searches, so the blockers the first one gathered
    // serve the second (a computer camp boxed in asks both every frame).
    bool taken = false, checked = false;
    if (GameActor* enemy = BestViable(g, IsEnemyCandidate, taken, checked)) return enemy;
    return BestViable(g, IsFriendCandidate, taken, checked);
}

std::vector<GameProgressData> ActorSystem::GetGameProgressDatas() const {
    std::vector<GameProgressData> out;
    GetGameProgressDatas(out);
    return out;
}

// Fills four entries, for the owners numbered 1 to 4, each with its own power and the total. If
// two owners hold 30 and 10, their entries read 30 and 10 and all four show 40. Unowned actors and
// those without power are left out of both sums.
void ActorSystem::GetGameProgressDatas(std::vector<GameProgressData>& out) const {
    out.assign(4, GameProgressData{});
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)].actorGroupType = static_cast<ActorGroupType>(i + 1);
    float total = 0;
    for (GameActor* a : _nowLevelActors) {
        if (!a->ownActorData || a->ownActorData->level <= 0 || a->Owner() == ActorGroupType::None)
            continue;
        const float lv = static_cast<float>(a->ownActorData->level);
        total += lv;
        const int idx = static_cast<int>(a->Owner()) - 1;
        if (idx >= 0 && idx < 4) out[static_cast<std::size_t>(idx)].nowGroupActorLevelSum += lv;
    }
    for (auto& e : out) e.allActorLevelSum = total;
}

// Drops the actor from the map's list, the reachability entries and the pools, so that these keep
// no pointer to it. The pools are searched regardless of type.
void ActorSystem::Forget(GameActor* actor) {
    EraseOne(_nowLevelActors, actor);
    _reach.erase(actor);
    for (auto& [type, pool] : actorPool) pool.Erase(actor);
}

void ActorSystem::Forget(ActorChild* child) {
    // Every troop goes at once when its scene is unloaded: leave in O(1), as a spent one does.
    const std::size_t idx = child->_registryIndex;
    if (idx < nowLevelActorChilds.size() && nowLevelActorChilds[idx] == child) {
        nowLevelActorChilds[idx] = nullptr;
        _childsDirty = true;
        ++_childHoles;
    }
    child->_registryIndex = static_cast<std::size_t>(-1);
    LeaveRoute(*child);
    // Goes through every pool because a troop that was prewarmed but not yet sent has had no type
    // written to its ChildData by PrewarmChilds, so that type may not name its pool.
    if (child->_pooled) {
        for (auto& [type, pool] : actorChildPool) pool.Erase(child);
        child->_pooled = false;
    }
}

std::size_t ActorSystem::PooledActorCount() const {
    std::size_t n = 0;
    for (auto& [t, p] : actorPool) n += p.Size();
    return n;
}

std::size_t ActorSystem::PooledChildCount() const {
    std::size_t n = 0;
    for (auto& [t, p] : actorChildPool) n += p.Size();
    return n;
}

// Uses find and not the index operator, which would add an empty pool and cannot be called on a
// const map.
std::size_t ActorSystem::PooledChildCount(ActorType type) const {
    auto it = actorChildPool.find(type);
    return it == actorChildPool.end() ? 0 : it->second.Size();
}
