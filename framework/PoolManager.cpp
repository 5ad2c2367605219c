/*
 * Builds one ObjectRecycler per usable set-up entry and routes takes and returns to it by pool id.
 * A timed take also queues an entry in _pendingReturns, which Update checks against game time. The
 * entry remembers the copy's take count, so a copy returned early and taken again is not pulled
 * from its new user. InitPool has to run first, since ids without a pool give null or are ignored.
 */
#include "framework/PoolManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/Log.h"

void PoolManager::InitPool() {
    auto& world = engine::Engine::Get().world();
    for (const ObjectPoolInfo& info : _poolInfos) {
        if (info.Prefab.empty() || !world.HasTemplate(info.Prefab)) {
            Tessel::Log::WarningFormat("pool info prefab :{0} is null!", info.ID);
            continue;
        }
        // A repeated InitPool lands here for pools built earlier, so they keep their copies and
        // only new ids are added.
        if (_pools.count(info.ID)) {
            // A second entry would orphan the first pool's copies.
            Tessel::Log::WarningFormat("pool id {0} is listed twice; the first entry is kept",
                                       info.ID);
            continue;
        }
        engine::GameObject* holder = world.CreateGameObject(info.ID, &gameObject());
        _pools[info.ID] =
            std::make_unique<ObjectRecycler>(info.Prefab, info.InitialCapacity, holder);
        _idToParentTransform[info.ID] = engine::MakeWeak(holder);
    }
}

ObjectRecycler* PoolManager::GetRecycler(const std::string& id) const {
    auto it = _pools.find(id);
    return it == _pools.end() ? nullptr : it->second.get();
}

void PoolManager::ReservePool(const std::string& id, std::size_t count, std::size_t growBlock) {
    ObjectRecycler* pool = GetRecycler(id);
    if (!pool) return;
    pool->Reserve(count, growBlock);
    // Every copy of every pool may be out on a timed return at once.
    std::size_t copies = 0;
    // Runs after Reserve so that its new copies count; pools of 20 and 30 copies give room for 50
    // entries.
    for (const auto& [key, p] : _pools) copies += p->GetObjectList().size();
    _pendingReturns.reserve(copies);
}

std::size_t PoolManager::GrownCopies() const {
    std::size_t grown = 0;
    for (const auto& [id, pool] : _pools) grown += pool->Grown();
    return grown;
}

engine::GameObject* PoolManager::CreateObject(const std::string& id) {
    ObjectRecycler* pool = GetRecycler(id);
    if (!pool) {
        Tessel::Log::WarningFormat("No pool with id {0}", id);
        return nullptr;
    }
    return pool->GetNextFree(false);
}

engine::GameObject* PoolManager::CreateObject(const std::string& id, float duration) {
    engine::GameObject* copy = CreateObject(id);
    if (!copy) return nullptr;
    auto* marker = copy->GetComponent<RecyclableObject>();
    // The pool's own key: the entry holds no copy of the id, which would allocate.
    const std::string& key = _pools.find(id)->first;
    // The key pointer stays good because map nodes do not move and no pool is erased. The take
    // count is read after the hand-out, so it belongs to this take.
    _pendingReturns.push_back({&key, engine::MakeWeak(marker), marker->TakeCount(),
                               engine::Engine::Get().time().time() + duration});
    return copy;
}

void PoolManager::Update() {
    const double now = engine::Engine::Get().time().time();
    std::size_t kept = 0;
    // Packs the entries not yet due to the front in one pass: with due times 5, 9 and 12 at time
    // 10, the first two are handled and the third moves to slot 0, leaving one.
    for (std::size_t i = 0; i < _pendingReturns.size(); ++i) {
        PendingReturn p = _pendingReturns[i];
        if (p.at > now) {
            _pendingReturns[kept++] = p;
            continue;
        }
        // Left alone when it was returned (and perhaps handed out again) meanwhile.
        RecyclableObject* marker = p.copy.Get();
        if (marker && !marker->IsAvailabe() && marker->TakeCount() == p.take)
            FreeObject(*p.id, &marker->gameObject());
    }
    _pendingReturns.resize(kept);
}

void PoolManager::FreeObject(const std::string& id, engine::GameObject* object) {
    if (ObjectRecycler* pool = GetRecycler(id)) pool->FreeObject(object);
}

void PoolManager::FreeAllOfID(const std::string& id) {
    if (ObjectRecycler* pool = GetRecycler(id)) pool->FreeAllObjects();
}

// Timed entries stay queued until Update drops them when they fall due.
void PoolManager::FreeAll() {
    for (auto& [id, pool] : _pools) pool->FreeAllObjects();
}

engine::Transform* PoolManager::GetRootTransform(const std::string& id) const {
    auto it = _idToParentTransform.find(id);
    if (it == _idToParentTransform.end()) return nullptr;
    // A destroyed holder gives null, the same as an unknown id.
    engine::GameObject* holder = it->second.Get();
    return holder ? &holder->transform() : nullptr;
}
