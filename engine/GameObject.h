#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class World;

// A node of the scene tree: a name, an active flag, a transform, children and the
// components it owns. Created and destroyed only through the World.
class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // Free for the game to use (sorting groups, hit filters); the engine only stores it.
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    World& world() const { return _world; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    GameObject* Parent() const { return _parent; }
    // Keeps the world position when asked to; otherwise the local values stay.
    void SetParent(GameObject* parent, bool worldPositionStays = false);
    const std::vector<GameObject*>& Children() const { return _children; }
    // Room for this many children, so that parenting copies here allocates nothing.
    void ReserveChildren(std::size_t count) { _children.reserve(count); }
    GameObject* FindChild(const std::string& name) const;
    // Order among siblings decides drawing order in the UI (later is on top).
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves it to that place among its siblings (kept within the list).
    void SetSiblingIndex(int index);
    int SiblingIndex() const;
    GameObject* Root();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), DeclaresUpdate<T>(), DeclaresLateUpdate<T>(),
               DeclaresContactEnter<T>(), DeclaresContactExit<T>());
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components) {
            if (c->_destroyPending) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : _children) {
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components) {
            if (c->_destroyPending) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
        for (auto* ch : _children) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent) {
            if (auto* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Marks the object (its root) to be kept when a scene is loaded in single mode.
    void DontDestroyOnLoad();
    bool IsPersistent() const;
    bool IsDestroyPending() const { return _destroyPending; }
    int SceneHandle() const { return _scene; }

private:
    friend class World;
    friend class Physics2D;
    void Attach(std::unique_ptr<Component> c, bool updates, bool lateUpdates, bool enters,
                bool exits);
    // Whether the component at `index` may hear contacts beginning (enter) or ending
    // (see DeclaresContactEnter); every one past the 64th counts as hearing them.
    bool HearsContacts(std::size_t index, bool enter) const {
        return index >= 64 || ((enter ? _enterHooks : _exitHooks) >> index & 1u) != 0;
    }
    void ForgetContactHook(std::size_t index);

    World& _world;
    std::string _name;
    // What Physics2D reads of every object each frame, side by side.
    Transform _transform;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    // Bit i: component i declares OnTriggerEnter2D (OnTriggerExit2D).
    std::uint64_t _enterHooks = 0, _exitHooks = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _persistent = false;
    bool _destroyPending = false;
    bool _destroyNotified = false;
    int _scene = 0;
    int _layer = 0;
    std::size_t _index = 0;  // slot in the world's object list
    std::vector<GameObject*> _children;
};

}  // namespace engine
