#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/TypeName.h"
#include "framework/StaticReset.h"

namespace Tessel {

// A global instance that is a component on a scene object. The first such
// component to wake becomes the instance; a later one is left alone. Derived
// classes put their set-up in HandleAwake rather than Awake.
template <class T>
class ComponentSingleton : public engine::Component {
public:
    static bool IsInited() { return static_cast<bool>(_instance); }

    // The live instance: searched in the loaded scenes, or made on a temporary object.
    // Null while the application quits.
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        auto& eng = engine::Engine::Get();
        if (IsQuiting) {
            eng.log().Write(engine::LogType::Warning,
                            "[Singleton] Instance '" + engine::TypeName<T>() +
                                "' already destroyed on application quit. Won't create again - "
                                "returning null.");
            return nullptr;
        }
        if (T* found = eng.world().template FindObjectOfType<T>()) {
            SetInstance(found);
            found->HandleAwake();
            return found;
        }
        eng.log().Write(engine::LogType::Warning, "No instance of " + engine::TypeName<T>() +
                                                      ", a temporary one is created.");
        engine::GameObject* go =
            eng.world().CreateGameObject("Temp Instance of " + engine::TypeName<T>());
        T* made = go->AddComponent<T>();  // its Awake makes it the instance and runs HandleAwake
        if (!_instance) {
            eng.log().Write(engine::LogType::Error,
                            "Problem during the creation of " + engine::TypeName<T>());
        }
        return _instance.Get() ? _instance.Get() : (made && made->IsAlive() ? made : nullptr);
    }

    static inline bool IsQuiting = false;

    virtual void HandleAwake() {}
    virtual void HandleApplicationQuit() {}

    void Awake() override {
        if (!_instance) {
            SetInstance(static_cast<T*>(this));
            HandleAwake();
        }
    }
    void OnApplicationQuit() override {
        HandleApplicationQuit();
        _instance.Reset();
        IsQuiting = true;
        RegisterReset();
    }

private:
    static void SetInstance(T* t) {
        _instance = engine::MakeWeak(t);
        RegisterReset();
    }
    static void RegisterReset() {
        if (_resetRegistered) return;
        _resetRegistered = true;
        StaticReset::Register([] {
            _instance.Reset();
            IsQuiting = false;
            _resetRegistered = false;
        });
    }
    static inline engine::Weak<T> _instance;
    static inline bool _resetRegistered = false;
};

}  // namespace Tessel
