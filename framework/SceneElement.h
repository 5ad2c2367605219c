#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "framework/Singleton.h"

namespace Tessel {

class SceneElementManager;

// What an element wants filled in when it is registered. C++ has no attributes to read
// back, so each element lists its injected members here, base classes first:
//
//     void DeclareInjections(InjectionList& list) override {
//         Base::DeclareInjections(list);
//         list.InjectElement(hud);            // the one registered HudElement
//         list.InjectElement(left, "Left");   // by id when several are registered
//     }
class InjectionList {
public:
    explicit InjectionList(SceneElementManager& manager) : _manager(manager) {}
    // Resolves by the member's exact class and `Name`; none is assigned too.
    template <class T>
    void InjectElement(T*& member, const std::string& Name = {});

private:
    SceneElementManager& _manager;
};

// A named component kept in the scene-element registry, found there by class or id.
class SceneElement : public engine::Component {
public:
    std::string ID;  // unique among the registered elements

    virtual void Init(const std::any* data) = 0;
    // Called when the element leaves the registry.
    virtual void Free() {}
    virtual void OnDependencyReady() {}
    virtual void DeclareInjections(InjectionList& /*list*/) {}
};

// The registry of scene elements: by exact class (in registration order) and by id.
class SceneElementManager : public Singleton<SceneElementManager> {
public:
    // Nothing beyond construction; the application root calls it once at start.
    void Init() {}
    void RegisterElement(SceneElement* element, const std::any* data = nullptr);
    bool TryAddElementToDictioinary(SceneElement* element);
    void InjectDependencies(SceneElement* targetElement);
    void UnregisterElement(SceneElement* element);
    bool ContainsElement(const SceneElement* element) const;
    // Empties both maps without freeing anyone.
    void ClearElements();

    // By exact class: an element is not found under a base class.
    SceneElement* Resolve(std::type_index type, const std::string& id) const;
    template <class T>
    T* Resolve(const std::string& id = {}) const {
        return static_cast<T*>(Resolve(std::type_index(typeid(T)), id));
    }

private:
    friend class Singleton<SceneElementManager>;
    SceneElementManager() = default;

    std::map<std::type_index, std::vector<SceneElement*>> _typeToElements;
    std::map<std::string, SceneElement*> _idToElement;
};

template <class T>
void InjectionList::InjectElement(T*& member, const std::string& Name) {
    static_assert(std::is_base_of_v<SceneElement, T>, "only scene elements are injected");
    member = _manager.Resolve<T>(Name);
}

// Registers the elements a scene object lists when it is created, after all of them are
// in, so listed elements may refer to each other in any order; unregisters them when
// the object is destroyed.
class SceneElementConfig : public engine::Component {
public:
    std::vector<SceneElement*> _elements;  // set up with the scene, before Awake
    const std::vector<SceneElement*>& Elements() const { return _elements; }

    void Awake() override;
    void OnDestroy() override;
};

// A scene component without behaviour, for marking objects in a set-up.
class MonitorSceneElement : public engine::Component {};

}  // namespace Tessel
