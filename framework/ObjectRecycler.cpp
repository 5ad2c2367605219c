/*
 * Reuses copies of a template instead of building one for each use. GetNextFree hands out the
 * first available copy and FreeObject returns it; the state sits in a marker component on the
 * copy, and changing it also switches the object on or off. The list holds weak references, so a
 * copy destroyed elsewhere stays as a dead entry, skipped by GetNextFree, until FreeAllObjects
 * drops it.
 */
#include "framework/ObjectRecycler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/Log.h"

void RecyclableObject::SetIsAvailabe(bool available) {
    // Only the step from available to taken counts, so setting the same state twice leaves the
    // count alone.
    if (_isAvailable && !available) ++_takeCount;
    _isAvailable = available;
    gameObject().SetActive(!available);
}

ObjectRecycler::ObjectRecycler(std::string templatePath, int initialCapacity,
                               engine::GameObject* parentObject, InstantiateCallback onInstantiate)
    : OnInstantiate(std::move(onInstantiate)),
      _objectToRecycle(std::move(templatePath)),
      _parentObject(engine::MakeWeak(parentObject)),
      _parentName(parentObject ? parentObject->Name() : std::string()) {
    // The check stops a negative capacity from turning into a huge unsigned size. The copies made
    // next already call OnInstantiate, so the callback runs before the constructor returns.
    if (initialCapacity > 0) _objectList.reserve(static_cast<std::size_t>(initialCapacity));
    for (int i = 0; i < initialCapacity; ++i) MakeCopy();
}

RecyclableObject* ObjectRecycler::MakeCopy() {
    auto& world = engine::Engine::Get().world();
    // Built at the root and inactive, then moved under the holder with its local
    // placement kept; a copy wakes the first time it is handed out.
    engine::GameObject* copy = world.Instantiate(_objectToRecycle, nullptr, {}, false);
    if (!copy) return nullptr;
    auto* marker = copy->AddComponent<RecyclableObject>();
    copy->SetParent(_parentObject.Get(), false);
    marker->SetIsAvailabe(true);
    _objectList.push_back(engine::MakeWeak(marker));
    if (OnInstantiate) OnInstantiate(*copy);
    return marker;
}

void ObjectRecycler::Reserve(std::size_t count, std::size_t growBlock) {
    _growBlock = std::max<std::size_t>(growBlock, 1);
    if (count > _objectList.size()) _objectList.reserve(count);
    while (_objectList.size() < count) {
        // Stops at the first failed copy; the list would not grow and the loop would never end.
        if (!MakeCopy()) return;
    }
}

engine::GameObject* ObjectRecycler::GetNextFree(bool dontInstantiateNew) {
    RecyclableObject* found = nullptr;
    for (auto& w : _objectList) {
        RecyclableObject* r = w.Get();
        if (r && r->IsAvailabe()) {
            found = r;
            break;
        }
    }
    if (!found && !dontInstantiateNew) {
        found = MakeCopy();
        if (found && _growBlock > 0) {
            // Past the size the pool was given: a whole block, so that a busy stretch
            // does not allocate on every take.
            std::size_t made = 1;
            while (made < _growBlock && MakeCopy()) ++made;
            _grown += made;
        }
    }
    if (!found) return nullptr;
    found->SetIsAvailabe(false);
    return &found->gameObject();
}

void ObjectRecycler::FreeObject(engine::GameObject* objectToFree) {
    if (engine::IsNull(objectToFree)) {
        Tessel::Log::Warning("Try to free an object that no longer exists.");
        return;
    }
    auto* marker = objectToFree->GetComponent<RecyclableObject>();
    if (!marker) {
        Tessel::Log::Error("Try to free [" + objectToFree->Name() + "] that is not recyclable.");
        return;
    }
    // The copy stays under its current parent; only FreeAllObjects moves it back to the holder.
    marker->SetIsAvailabe(true);
}

void ObjectRecycler::FreeAllObjects() {
    engine::GameObject* holder = _parentObject.Get();
    bool anyDead = false;
    for (auto& w : _objectList) {
        RecyclableObject* r = w.Get();
        if (!r) {
            Tessel::Log::Warning("An object from recycler [" + _parentName +
                                 "] is already destroyed.");
            anyDead = true;
            continue;
        }
        engine::GameObject& go = r->gameObject();
        if (holder && go.Parent() != holder) go.SetParent(holder, false);
        r->SetIsAvailabe(true);
    }
    // Reported once; the pool makes a new copy when it runs short.
    if (anyDead) std::erase_if(_objectList, [](const auto& w) { return !w; });
}

void ObjectRecycler::DestroyAllObjects() {
    auto& world = engine::Engine::Get().world();
    // Copies are destroyed one by one because some may have been moved out from under the holder.
    for (auto& w : _objectList) {
        if (RecyclableObject* r = w.Get()) world.Destroy(&r->gameObject());
    }
    if (engine::GameObject* holder = _parentObject.Get()) world.Destroy(holder);
    _objectList.clear();
}

void ObjectRecycler::DestroyObject(engine::GameObject* anObject) {
    if (!engine::IsNull(anObject)) engine::Engine::Get().world().Destroy(anObject);
}
