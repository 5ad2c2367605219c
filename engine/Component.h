#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {

class Collider2D;
class GameObject;
class Transform;
class World;

// Behaviour attached to a game object. The world calls the hooks in this order:
// Awake (once, when the object is first active), OnEnable, Start (before the
// first Update), Update and LateUpdate every frame, OnDisable, OnDestroy.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Contacts, from Physics2D after Update: sent to every enabled component of
    // both objects but the pair's own colliders. `other` is the far side's collider.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    // Only for pairs that separate while both still take part.
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

private:
    friend class World;
    friend class GameObject;
    friend class Physics2D;
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroyPending = false;
    std::size_t _slot = 0;  // index in the world's creation-order list
    // Indices in the world's per-phase lists; NoSlot for a class that keeps the empty hook.
    std::size_t _updateSlot = NoSlot;
    std::size_t _lateUpdateSlot = NoSlot;
};

// dynamic_cast<T*>(c), remembered per dynamic type: a component of a given class
// is either never a T or always one at the same offset, so each thread asks the
// runtime once per class (dynamic_cast compares type names as strings, which
// lookups over thousands of components a frame, UI raycasts and layouts, feel)
// and after that reads a small table keyed by the class's type_info.
template <class T>
T* ComponentCast(Component* c) {
    if (c == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        constexpr std::ptrdiff_t Miss = PTRDIFF_MIN;
        struct Entry {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = Miss;
        };
        // Sets of four: with one place per class, two classes met in turn that fell on
        // the same place (which moves with the program's layout) asked the runtime every
        // time. A class new to its set goes first and pushes the set's last out.
        constexpr std::size_t Ways = 4;
        static thread_local Entry cache[32 * Ways];
        const std::type_info* type = &typeid(*c);
        Entry* set =
            cache + ((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 59) * Ways;
        for (std::size_t w = 0; w < Ways; ++w) {
            if (set[w].type != type) continue;
            return set[w].offset == Miss
                       ? nullptr
                       : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + set[w].offset);
        }
        T* t = dynamic_cast<T*>(c);
        for (std::size_t w = Ways - 1; w > 0; --w) set[w] = set[w - 1];
        set[0] = {type,
                  t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : Miss};
        return t;
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

// Whether T (or a base between it and Component) declares its own hook. The world
// calls Update and LateUpdate only on those, so that thousands of shapes and
// sprites cost the frame nothing. A hook it cannot see (not public, overloaded)
// counts as declared.
template <class T>
constexpr bool DeclaresUpdate() {
    if constexpr (requires { &T::Update; }) {
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool DeclaresLateUpdate() {
    if constexpr (requires { &T::LateUpdate; }) {
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    } else {
        return true;
    }
}
// The same for the contact hooks: Physics2D sends contacts only to components
// that declare OnTriggerEnter2D (OnTriggerExit2D), the rest keep the empty one.
template <class T>
constexpr bool DeclaresContactEnter() {
    using Hook = void (Component::*)(Collider2D&);
    if constexpr (requires { &T::OnTriggerEnter2D; }) {
        return !std::is_same_v<decltype(&T::OnTriggerEnter2D), Hook>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool DeclaresContactExit() {
    using Hook = void (Component::*)(Collider2D&);
    if constexpr (requires { &T::OnTriggerExit2D; }) {
        return !std::is_same_v<decltype(&T::OnTriggerExit2D), Hook>;
    } else {
        return true;
    }
}

}  // namespace engine
