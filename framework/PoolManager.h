#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ComponentSingleton.h"
#include "framework/ObjectRecycler.h"

namespace engine {
class Transform;
}

// One pool of the manager's set-up list. `Prefab` is the resource path of a
// registered object template; an empty or unknown path leaves the pool out.
struct ObjectPoolInfo {
    std::string ID;
    std::string Prefab;
    int InitialCapacity = 0;
};

// Pools of reusable copies of object templates by pool id. Effects and flying
// coins take copies here instead of creating and destroying objects.
class PoolManager : public Tessel::ComponentSingleton<PoolManager> {
public:
    PoolManager() = default;
    // The set-up list has to be there before the manager wakes, which is when the pools are built.
    explicit PoolManager(std::vector<ObjectPoolInfo> poolInfos)
        : _poolInfos(std::move(poolInfos)) {}

    const std::vector<ObjectPoolInfo>& PoolInfos() const { return _poolInfos; }
    void SetPoolInfos(std::vector<ObjectPoolInfo> infos) { _poolInfos = std::move(infos); }

    // Builds the pools of the set-up list that are not built yet.
    void InitPool();

    // The next free copy of the pool, switched on; null for an unknown pool.
    engine::GameObject* CreateObject(const std::string& id);
    // As above; the copy goes back to its pool after `duration` seconds of game time,
    // unless it has been returned (and perhaps handed out again) before then. Pending
    // returns are dropped when the manager is switched off.
    engine::GameObject* CreateObject(const std::string& id, float duration);
    // Unknown pools are ignored.
    void FreeObject(const std::string& id, engine::GameObject* object);
    void FreeAllOfID(const std::string& id);
    void FreeAll();
    // The holder of the pool's copies; null for an unknown pool.
    engine::Transform* GetRootTransform(const std::string& id) const;
    ObjectRecycler* GetRecycler(const std::string& id) const;
    // Sizes a pool before play (see ObjectRecycler::Reserve); unknown pools are ignored.
    void ReservePool(const std::string& id, std::size_t count, std::size_t growBlock);
    // Copies made past the sizes given, in all pools.
    std::size_t GrownCopies() const;

    void HandleAwake() override { InitPool(); }
    void OnDisable() override { _pendingReturns.clear(); }
    void Update() override;

private:
    // Timed copies due back. A kept list rather than a wait per copy: sounds are taken
    // many times a second in battle, and a wait would allocate its frame.
    struct PendingReturn {
        const std::string* id;  // the pool's own key
        engine::Weak<RecyclableObject> copy;
        std::uint64_t take;  // the copy's take count when it was handed out
        double at;           // game time
    };
    std::vector<PendingReturn> _pendingReturns;

    std::vector<ObjectPoolInfo> _poolInfos;
    std::map<std::string, std::unique_ptr<ObjectRecycler>> _pools;
    std::map<std::string, engine::Weak<engine::GameObject>> _idToParentTransform;
};
