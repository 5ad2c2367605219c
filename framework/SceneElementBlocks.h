#pragma once
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "framework/Log.h"
#include "framework/SceneElement.h"

// The parts an element is built from, and the container through which they find each
// other. The container owns nothing: scene components belong to their objects, plain
// parts to whoever made them.
namespace Tessel {

class IElementComponents;

class IElementComponent {
public:
    virtual ~IElementComponent() = default;
    virtual bool IsInited() const = 0;
    virtual void Init(SceneElement* context, IElementComponents* container) = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

class IElementComponents {
public:
    virtual ~IElementComponents() = default;
    virtual void Add(IElementComponent* component) = 0;
    virtual void Remove(IElementComponent* component) = 0;
    // The part registered under exactly class TC; it must be present (see Contains).
    template <class TC>
    TC* Get() const {
        return static_cast<TC*>(Find(std::type_index(typeid(TC))));
    }
    template <class TC>
    bool Contains() const {
        return Find(std::type_index(typeid(TC))) != nullptr;
    }

protected:
    virtual IElementComponent* Find(std::type_index type) const = 0;
};

// Holds one part per exact class for the element T.
template <class T>
class ElementComponents final : public IElementComponents {
public:
    explicit ElementComponents(T* context) : _context(context) {}

    void Add(IElementComponent* component) override {
        if (!component) {
            Log::Error("Tried to add a null view for Element type [" + engine::TypeName<T>() +
                       "].");
            return;
        }
        component->Init(_context, this);
        _components[std::type_index(typeid(*component))] = component;
    }
    void Remove(IElementComponent* component) override {
        if (!component) {
            Log::Error("Tried to remove a null component.");
            return;
        }
        _components.erase(std::type_index(typeid(*component)));
    }
    std::vector<IElementComponent*> Components() const {
        std::vector<IElementComponent*> all;
        for (auto& [type, c] : _components) all.push_back(c);
        return all;
    }
    T* Context() const { return _context; }

protected:
    IElementComponent* Find(std::type_index type) const override {
        auto it = _components.find(type);
        return it == _components.end() ? nullptr : it->second;
    }

private:
    T* _context;
    std::map<std::type_index, IElementComponent*> _components;
};

// A plain state holder of an element.
class ElementModel : public IElementComponent {
public:
    bool IsInited() const override { return _isInited; }
    void Init(SceneElement* /*sceneElement*/, IElementComponents* container) override {
        _components = container;
        _isInited = true;
    }
    void Activate() override {}
    void Deactivate() override {}
    virtual void Reset() {}
    template <class TC>
    TC* GetModel() const {
        return _components->Get<TC>();
    }

protected:
    bool _isInited = false;
    IElementComponents* _components = nullptr;
};

// A scene component shared by elements of any class.
class ElementSharedBehavior : public engine::Component, public IElementComponent {
public:
    bool IsInited() const override { return _isInited; }
    void Init(SceneElement* context, IElementComponents* container) override {
        _context = context;
        _components = container;
        OnInit();
        _isInited = true;
    }
    void Activate() override { SetEnabled(true); }
    void Deactivate() override { SetEnabled(false); }
    virtual void OnInit() {}
    template <class TC>
    TC* CastContext() const {
        return dynamic_cast<TC*>(_context);
    }
    template <class TC>
    TC* Get() const {
        return _components->Get<TC>();
    }

protected:
    bool _isInited = false;
    SceneElement* _context = nullptr;
    IElementComponents* _components = nullptr;
};

// A scene component working for an element of class T.
template <class T>
class ElementBehavior : public engine::Component, public IElementComponent {
public:
    bool IsInited() const override { return _isInited; }
    void Init(SceneElement* context, IElementComponents* container) override {
        _components = container;
        _context = dynamic_cast<T*>(context);  // none when the context is not a T
        OnInit();
        HandleSub();
        _isInited = true;
    }
    void Activate() override { SetEnabled(true); }
    void Deactivate() override { SetEnabled(false); }
    virtual void OnInit() {}
    virtual void HandleSub() {}
    template <class TC>
    TC* Get() const {
        return _components->Get<TC>();
    }

protected:
    bool _isInited = false;
    T* _context = nullptr;
    IElementComponents* _components = nullptr;
};

// A part of an element's screen, opened by its ElementUI.
template <class T>
class ElementSubUI : public engine::Component {
public:
    void Init(T* context) {
        _context = context;
        Init();
    }
    virtual void Init() {}
    void Show(std::function<void()> onClose) {
        _onClose = std::move(onClose);
        gameObject().SetActive(true);
    }
    void CloseUI() {
        gameObject().SetActive(false);
        if (_onClose) _onClose();
    }

protected:
    T* _context = nullptr;
    std::function<void()> _onClose;
};

// An element's screen: shown and hidden with it; hands its context to every sub-screen
// below it, hidden ones included.
template <class T>
class ElementUI : public ElementBehavior<T> {
public:
    void HandleSub() override {
        std::vector<ElementSubUI<T>*> subs;
        this->gameObject().GetComponentsInChildren(subs, true);
        for (ElementSubUI<T>* sub : subs) sub->Init(this->_context);
    }
    void Activate() override {
        ElementBehavior<T>::Activate();
        this->gameObject().SetActive(true);
    }
    void Deactivate() override {
        ElementBehavior<T>::Deactivate();
        this->gameObject().SetActive(false);
    }
};

// A plain part of an element of class T, switched on and off by the element.
template <class T>
class ElementComponent : public IElementComponent {
public:
    bool IsInited() const override { return _isInited; }
    bool IsActive() const { return _isActive; }
    void Init(SceneElement* context, IElementComponents* container) override {
        _components = container;
        _context = dynamic_cast<T*>(context);
        OnInit();
        _isInited = true;
    }
    void Activate() override {
        if (_isActive) return;
        OnActivate();
        _isActive = true;
    }
    void Deactivate() override {
        if (!_isActive) return;
        _isActive = false;
        OnDeactivate();
    }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnInit() {}
    template <class TC>
    TC* Get() const {
        return _components->Get<TC>();
    }

protected:
    bool _isInited = false;
    bool _isActive = false;
    T* _context = nullptr;
    IElementComponents* _components = nullptr;
};

}  // namespace Tessel
