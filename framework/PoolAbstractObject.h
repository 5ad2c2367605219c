#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "framework/Log.h"
#include "framework/PoolManager.h"

// Base of pooled game classes. The pool of a class is the one whose id is the
// class's name, so `Create<Spark>()` takes a copy from the pool "Spark".
class PoolAbstractObject : public engine::Component {
public:
    template <class T>
    static T* Create() {
        PoolManager* manager = PoolManager::Instance();
        return manager ? ComponentOf<T>(*manager, manager->CreateObject(engine::TypeName<T>()))
                       : nullptr;
    }
    // Goes back to its pool by itself after `duration` seconds.
    template <class T>
    static T* Create(float duration) {
        PoolManager* manager = PoolManager::Instance();
        return manager ? ComponentOf<T>(*manager,
                                        manager->CreateObject(engine::TypeName<T>(), duration))
                       : nullptr;
    }
    // Returns this object to the pool named after T, back under the pool's holder.
    // Does nothing while the manager quits or before there is one.
    template <class T>
    void Free() {
        if (PoolManager::IsQuiting || !PoolManager::IsInited()) return;
        PoolManager* manager = PoolManager::Instance();
        const std::string id = engine::TypeName<T>();
        if (engine::Transform* holder = manager->GetRootTransform(id)) {
            gameObject().SetParent(&holder->gameObject(), false);
        }
        manager->FreeObject(id, &gameObject());
    }

private:
    template <class T>
    static T* ComponentOf(PoolManager& manager, engine::GameObject* copy) {
        if (!copy) return nullptr;
        T* t = copy->GetComponent<T>();
        if (!t) {
            Tessel::Log::Error("Pool " + engine::TypeName<T>() + " hands out copies without a " +
                               engine::TypeName<T>());
            manager.FreeObject(engine::TypeName<T>(), copy);
        }
        return t;
    }
};
