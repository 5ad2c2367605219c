#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

// Marker on every pooled copy. Available copies are switched off; taking one
// switches it on.
class RecyclableObject : public engine::Component {
public:
    bool IsAvailabe() const { return _isAvailable; }
    void SetIsAvailabe(bool available);
    // Counts the times the copy was handed out, so a late return can tell whether
    // the copy has since gone to someone else.
    std::uint64_t TakeCount() const { return _takeCount; }

private:
    bool _isAvailable = true;
    std::uint64_t _takeCount = 0;
};

// Pre-made copies of one object template under a holder object. Copies are found
// by a linear scan from the oldest; the pool grows on demand and never shrinks.
class ObjectRecycler {
public:
    using InstantiateCallback = std::function<void(engine::GameObject&)>;

    // `templatePath` names a template registered with the world.
    ObjectRecycler(std::string templatePath, int initialCapacity, engine::GameObject* parentObject,
                   InstantiateCallback onInstantiate = {});
    ObjectRecycler(const ObjectRecycler&) = delete;
    ObjectRecycler& operator=(const ObjectRecycler&) = delete;

    // The oldest available copy, switched on; a new copy when none is free unless
    // told not to make one. Null when there is nothing to hand out.
    engine::GameObject* GetNextFree(bool dontInstantiateNew = false);
    void FreeObject(engine::GameObject* objectToFree);
    // Returns every copy, moving those used elsewhere back under the holder.
    void FreeAllObjects();
    void DestroyAllObjects();
    void DestroyObject(engine::GameObject* anObject);
    const std::vector<engine::Weak<RecyclableObject>>& GetObjectList() const { return _objectList; }
    // Makes copies until the pool holds `count`. From then on a pool that runs dry makes
    // `growBlock` copies at once (at least one) and counts them in Grown().
    void Reserve(std::size_t count, std::size_t growBlock);
    std::size_t Grown() const { return _grown; }

    InstantiateCallback OnInstantiate;

private:
    RecyclableObject* MakeCopy();

    std::vector<engine::Weak<RecyclableObject>> _objectList;  // creation order
    std::string _objectToRecycle;
    engine::Weak<engine::GameObject> _parentObject;
    std::string _parentName;     // kept for log lines once the holder is gone
    std::size_t _growBlock = 0;  // 0 until the pool is sized: one copy at a time, uncounted
    std::size_t _grown = 0;
};
