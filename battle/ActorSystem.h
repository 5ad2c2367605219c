#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/VeySystem.h"
#include "battle/ActorData.h"
#include "battle/LineModel.h"
#include "battle/LineSystem.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}
class GameActor;
class GameFightActor;
class ActorChild;

// One owner's share of the power on the map, for the battle's strength bar.
struct GameProgressData {
    ActorGroupType actorGroupType = ActorGroupType::None;
    float nowGroupActorLevelSum = 0;
    float allActorLevelSum = 0;
};

// First-in first-out list of pooled objects without per-operation allocation.
template <class T>
class FifoPool {
public:
    bool Empty() const { return _head == _items.size(); }
    std::size_t Size() const { return _items.size() - _head; }
    // Room for `count` items, with the taken front that Push drops once it is half.
    void Reserve(std::size_t count) { _items.reserve(2 * count); }
    void Push(T* item) {
        // A pool that never runs dry would otherwise grow by every object it ever
        // held; the taken front is dropped once it is half the list.
        if (_head > 0 && _head * 2 >= _items.size()) {
            _items.erase(_items.begin(), _items.begin() + static_cast<std::ptrdiff_t>(_head));
            _head = 0;
        }
        _items.push_back(item);
    }
    T* Pop() {
        T* item = _items[_head++];
        if (_head == _items.size()) {
            _items.clear();
            _head = 0;
        }
        return item;
    }
    void Erase(T* item) {
        for (std::size_t i = _head; i < _items.size(); ++i) {
            if (_items[i] == item) {
                _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

private:
    std::vector<T*> _items;
    std::size_t _head = 0;
};

// Owns the actors and troops of the running level, pools their objects by type,
// answers the battle's queries and decides win and loss after each capture.
class ActorSystem : public VeySystem {
public:
    void Init() override {}
    void Destroy() override {}

    const std::vector<GameActor*>& NowLevelActors() const { return _nowLevelActors; }
    void SetNowLevelActors(std::vector<GameActor*> actors) { _nowLevelActors = std::move(actors); }
    // Troops under way, in the order they were sent.
    const std::vector<ActorChild*>& NowLevelActorChilds() const;

    GameActor* CreateActor(engine::GameObject* actorRoot, std::shared_ptr<ActorData> actorData);
    void RecoverActor(GameActor* gameActor);
    void RecoverChild(ActorChild* actorChild);
    void RecoverAllObj();
    engine::GameObject* CreateMoveChild(engine::GameObject* root, GameFightActor* father,
                                        GameActor* target, const LineModelPtr& line);
    ActorChildData GetChildData(const ActorData& actorData) const;
    // Fills the pool of a troop type up to `count`, so that sending them allocates nothing,
    // and makes room for that many troops under way (their list, routes and walks).
    void PrewarmChilds(engine::GameObject* root, ActorType type, std::size_t count);
    // Troops made during battles because a pool ran dry (in blocks of ChildGrowBlock).
    std::size_t GrownChilds() const { return _grownChilds; }
    static constexpr std::size_t ChildGrowBlock = 16;
    // Free blocks of each size made at load for the routines a battle starts.
    static constexpr std::size_t RoutineBlocks = 32;

    void AllActorStartGame();
    void PauseAllActor();
    void ContinueAllActor();
    void OnActorDead(GameActor* gameActor);
    void TowerAttackToActor(engine::GameObject* targetObj);

    GameActor* FindActorByID(int actorID) const;
    std::vector<GameActor*> FindFightActors() const;
    std::vector<GameActor*> FindEnemyFightActors(ActorGroupType myGroup) const;
    std::vector<GameActor*> FindEnemyFightCanActionActors(ActorGroupType myGroup) const;
    std::vector<GameActor*> FindHasPowerEnemyFightActors(ActorGroupType myGroup) const;
    // The test of FindHasPowerEnemyFightActors, for callers that walk NowLevelActors themselves.
    static bool IsHasPowerEnemyFightActor(const GameActor& a, ActorGroupType myGroup);
    std::vector<ActorChild*> FindEnemyChilds(ActorGroupType myGroup) const;
    // Troops not of `myGroup` within `range` of `at`, in the order of NowLevelActorChilds;
    // only troops on routes that pass within reach are looked at. The list is the
    // registry's own, kept until the next call.
    const std::vector<ActorChild*>& FindEnemyChildsInRange(ActorGroupType myGroup, engine::Vec3 at,
                                                           float range) const;
    // Puts a troop under way on the straight route from `from` to `to`.
    void SetRoute(ActorChild& child, engine::Vec2 from, engine::Vec2 to);
    std::vector<GameActor*> FindCanLinkEnemyActors(const GameFightActor& gameActor) const;
    std::vector<GameActor*> FindCanLinkFriendActors(const GameFightActor& gameActor) const;
    GameActor* FindCanLinkBestScoreEnemyActor(const GameFightActor& gameActor) const;
    GameActor* FindCanLinkFriendActor(const GameFightActor& gameActor) const;
    // The best enemy, else the best own building: the two above in one search.
    GameActor* FindCanLinkTarget(const GameFightActor& gameActor) const;
    std::vector<GameProgressData> GetGameProgressDatas() const;
    // The same into a caller's list, which keeps its storage between calls.
    void GetGameProgressDatas(std::vector<GameProgressData>& out) const;

    // The production booster as the props push it in (they sit above the battle):
    // whether it works for the player, and the factor on the player's time between
    // troops (1 while it does not). OnPlayerIntensifyChanged follows every change.
    void SetPlayerIntensify(bool working, float createChildOffset);
    bool PlayerIntensifyWorking() const { return _playerIntensifyWorking; }
    float PlayerCreateChildOffset() const { return _playerCreateChildOffset; }
    engine::Event<> OnPlayerIntensifyChanged;

    // Drops every reference to an object whose scene is being destroyed.
    void Forget(GameActor* actor);
    void Forget(ActorChild* child);
    std::size_t PooledActorCount() const;
    std::size_t PooledChildCount() const;
    std::size_t PooledChildCount(ActorType type) const;

private:
    // The lowest-scored candidate (the earliest on equal scores) to which a line is viable.
    // `taken` tells whether _blockers already hold the crosses seen from g, and is set
    // once they do; `checked`, likewise, whether _shapes are up to date.
    using CandidateTest = bool (*)(const GameActor* a, const GameFightActor& g);
    GameActor* BestViable(const GameFightActor& g, CandidateTest isCandidate, bool& taken,
                          bool& checked) const;
    std::vector<GameActor*> CanLinkActors(const GameFightActor& g, CandidateTest isCandidate) const;

    // Room for the AI's searches and the towers' targets, made at level load.
    void ReserveSearches(std::size_t troops);
    void CompactChilds() const;
    void LeaveRoute(ActorChild& child);

    std::map<ActorType, FifoPool<GameActor>> actorPool;
    std::vector<GameActor*> _nowLevelActors;
    std::map<ActorType, FifoPool<ActorChild>> actorChildPool;
    // Spent troops leave a null until the next compaction, so a troop leaves in O(1).
    mutable std::vector<ActorChild*> nowLevelActorChilds;
    mutable bool _childsDirty = false;
    mutable std::size_t _childHoles = 0;
    std::uint64_t _sentChilds = 0;  // troops ever put on the list, for their order
    // Troops under way by the straight line they walk (from where they were sent to
    // their target, which they never leave), so that a tower looks only at those of
    // the lines passing near it. Routes are found by their exact end points.
    struct RouteKey {
        std::uint32_t bits[4];
        bool operator==(const RouteKey&) const = default;
    };
    struct TroopRoute {
        engine::Vec2 from, to;
        ActorChild* troops = nullptr;  // chained through the troops, in no particular order
        RouteKey key{};
    };
    // Routes live while troops walk them: a redirected troop starts a route wherever it
    // touched its building, so a battle makes routes without end. An emptied route is
    // unlisted and its place reused; the table is sized at load.
    std::vector<TroopRoute> _routes;
    std::vector<std::size_t> _freeRoutes;
    std::vector<std::uint32_t> _routeSlots;  // open addressing: route + 1, 0 when free
    std::size_t _listedRoutes = 0;
    std::size_t FindOrAddRoute(engine::Vec2 from, engine::Vec2 to);
    void UnlistRoute(std::size_t route);
    void GrowRouteSlots(std::size_t size);
    static std::size_t RouteHome(const RouteKey& k, std::size_t mask);
    std::size_t _grownChilds = 0;
    mutable std::vector<ActorChild*> _inRange;
    std::vector<GameActor*> _recoverActors;
    std::vector<ActorChild*> _recoverChilds;
    // Scored candidates of the last best-candidate query; kept so that the AI's
    // searches allocate nothing.
    struct ScoredActor {
        float score;
        std::size_t order;  // position in NowLevelActors
        GameActor* actor;
    };
    mutable std::vector<ScoredActor> _scored;
    mutable LineBlockers _blockers;
    // What a line's viability rests on, actor by actor: where it stands, its cross and
    // whether it shows. A building boxed in (every candidate blocked) keeps the actors
    // it reaches while none of this changes, since its camp asks again and again.
    struct ActorShape {
        const GameActor* actor = nullptr;
        engine::Vec3 position, crossAt;
        float radiusX = 0, radiusY = 0;
        bool shown = false;
    };
    struct Reach {
        // The _shapesVersion it was found under; 0 (never a version) while it holds
        // nothing, so that the entry and its room stay for the next time.
        std::uint64_t shapes = 0;
        engine::Vec3 from;
        std::vector<std::uint8_t> reachable;  // by place in NowLevelActors
    };
    // Brings _shapes up to date, and moves _shapesVersion on when anything changed.
    void RefreshShapes() const;
    mutable std::vector<ActorShape> _shapes;
    mutable std::uint64_t _shapesVersion = 1;
    mutable std::unordered_map<const GameActor*, Reach> _reach;
    bool _playerIntensifyWorking = false;
    float _playerCreateChildOffset = 1.0f;
};
