/*
 * Keeps the lifecycle of game objects and their components, from creation to deletion. _objects
 * owns the objects, while _components, _updaters and _lateUpdaters hold bare pointers that are
 * nulled on destruction and squeezed out later by CompactComponents. Hooks may call back into the
 * world at nearly any point, so flags are set before a hook runs, conditions are tested again
 * after it, and queues are moved out before they are walked. Destroy only marks and queues;
 * EndFrame runs the teardown and then any scene load that was asked for.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Coroutine.h"
#include "engine/LogSink.h"
#include "engine/Renderers.h"

namespace engine {

World::World(Scheduler& scheduler, LogSink& log) : _scheduler(scheduler), _log(log) {
    _components.reserve(256);
}

World::~World() {
    // Done in the body, while every member still exists, because the teardown hooks may call back
    // into the world.
    DestroyAll();
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent, bool active) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    raw->_activeSelf = active;
    raw->_scene = _sceneHandle;
    // Taken before the push, so it equals the object's position in _objects; RemoveObject relies
    // on that.
    raw->_index = _objects.size();
    _objects.push_back(std::move(go));
    if (parent) {
        raw->_parent = parent;
        parent->_children.push_back(raw);
        // A child belongs to its parent's scene, not the current one: under a parent made in scene
        // 1 it gets handle 1 even when _sceneHandle is already 2.
        raw->_scene = parent->_scene;
    }
    raw->_activeInHierarchy = active && (!parent || parent->_activeInHierarchy);
    return raw;
}

// Registers the component in the dispatch lists, each slot being the list size before the push. On
// an inactive object Awake is left to the first Activate.
void World::OnComponentAttached(GameObject& go, Component& c, bool updates, bool lateUpdates) {
    ++_structureVersion;
    c._slot = _components.size();
    _components.push_back(&c);
    if (updates) {
        c._updateSlot = _updaters.size();
        _updaters.push_back(&c);
    }
    if (lateUpdates) {
        c._lateUpdateSlot = _lateUpdaters.size();
        _lateUpdaters.push_back(&c);
    }
    if (go._activeInHierarchy) {
        // Set before the hook, so that an Awake which switches the object off and on again is not
        // called a second time by Activate.
        c._awoken = true;
        c.Awake();
        // Awake may have disabled or destroyed the component or switched its object off, so all
        // three are tested after it.
        if (c._enabled && !c._destroyPending && go._activeInHierarchy) EnableComponent(c);
    }
}

void World::EnableComponent(Component& c) {
    c.OnEnable();
    // Start runs once in a component's life, and _startQueued keeps a component toggled several
    // times before the start phase from being queued twice.
    if (!c._started && !c._startQueued) {
        c._startQueued = true;
        _startQueue.push_back(MakeWeak(&c));
    }
}

void World::DisableComponent(Component& c) {
    c.OnDisable();
}

// Brings the effective state in line with the object's own flag and its parent. Switching on a
// child under an inactive parent gives false for both values, so no hook runs until the parent is
// activated.
void World::RefreshActivation(GameObject& go) {
    const bool should = go._activeSelf && (!go._parent || go._parent->_activeInHierarchy);
    if (should == go._activeInHierarchy) return;
    if (should) {
        Activate(go);
    } else {
        Deactivate(go);
    }
}

void World::Activate(GameObject& go) {
    // Set before any hook, so that hooks see the object as active and components they attach are
    // awoken at once by OnComponentAttached.
    go._activeInHierarchy = true;
    go._transform.FlagsChanged();
    // Index loops: hooks may add components or children.
    for (std::size_t i = 0; i < go._components.size(); ++i) {
        Component& c = *go._components[i];
        if (c._destroyPending) continue;
        if (!c._awoken) {
            c._awoken = true;
            c.Awake();
        }
        if (!go._activeInHierarchy) return;  // a hook deactivated us again
        if (c._enabled && !c._destroyPending) EnableComponent(c);
    }
    for (std::size_t i = 0; i < go._children.size(); ++i) {
        GameObject& child = *go._children[i];
        // A child that a hook has already activated is passed over, or its OnEnable would run
        // twice.
        if (child._activeSelf && !child._activeInHierarchy) Activate(child);
    }
}

void World::Deactivate(GameObject& go) {
    go._activeInHierarchy = false;
    go._transform.FlagsChanged();
    for (std::size_t i = 0; i < go._components.size(); ++i) {
        Component& c = *go._components[i];
        if (c._awoken && c._enabled && !c._destroyPending) DisableComponent(c);
        // Applies to disabled components too: what the scheduler runs for a component ends with
        // its object's activity, whereas DisableComponent does not stop it.
        _scheduler.StopAll(&c);
    }
    for (std::size_t i = 0; i < go._children.size(); ++i) {
        GameObject& child = *go._children[i];
        if (child._activeInHierarchy) Deactivate(child);
    }
}

// Marks the whole tree but queues only its root, since FinishDestroy takes the children along. A
// later Destroy on one of those children returns early.
void World::Destroy(GameObject* obj) {
    if (IsNull(obj) || obj->_destroyPending) return;
    MarkDestroy(*obj);
    _destroyQueue.push_back(MakeWeak(obj));
}

void World::MarkDestroy(GameObject& go) {
    ++_structureVersion;
    go._destroyPending = true;
    go._transform.FlagsChanged();
    for (auto* ch : go._children) MarkDestroy(*ch);
}

// The hooks wait for ProcessDestroys, but Ticks refuses a marked component, so it gets no further
// Update or LateUpdate.
void World::Destroy(Component* c) {
    if (IsNull(c) || c->_destroyPending) return;
    ++_structureVersion;
    c->_destroyPending = true;
    _destroyComponentQueue.push_back(MakeWeak(c));
}

// Takes an object that is already queued as well; the weak entry left in _destroyQueue then yields
// null and is skipped.
void World::DestroyImmediate(GameObject* obj) {
    if (IsNull(obj)) return;
    MarkDestroy(*obj);
    FinishDestroy(*obj);
}

void World::FinishDestroy(Component& c) {
    GameObject& go = *c._gameObject;
    if (c._awoken && c._enabled && go._activeInHierarchy) c.OnDisable();
    if (c._awoken) c.OnDestroy();
    _scheduler.StopAll(&c);
    c.LifeFlag()->alive = false;
    ForgetComponent(c);
    auto& list = go._components;
    // Looked up only after the hooks, which may add components and so move the list's storage.
    auto own = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (own != list.end()) {
        ++_structureVersion;
        // Needs the position the component still has, so it must come before the erase, which
        // shifts the later ones and frees this one.
        go.ForgetContactHook(static_cast<std::size_t>(own - list.begin()));
        list.erase(own);
    }
}

void World::FinishDestroy(GameObject& go) {
    // Every hook of the whole tree runs (parents first) before anything is freed, so
    // that a component may still reach its children while it is torn down.
    NotifyDestroy(go);
    ReleaseTree(go);
}

void World::NotifyDestroy(GameObject& go) {
    if (go._destroyNotified) return;
    // Set before the hooks, so that one which destroys this object again does not bring a second
    // round of OnDisable and OnDestroy.
    go._destroyNotified = true;
    const bool wasActive = go._activeInHierarchy;
    for (std::size_t i = 0; i < go._components.size(); ++i) {
        Component& c = *go._components[i];
        if (c._awoken && c._enabled && wasActive) c.OnDisable();
    }
    // A second loop, so that every component has had its OnDisable before the first OnDestroy
    // runs.
    for (std::size_t i = 0; i < go._components.size(); ++i) {
        Component& c = *go._components[i];
        if (c._awoken) c.OnDestroy();
        _scheduler.StopAll(&c);
    }
    go._activeInHierarchy = false;
    go._transform.FlagsChanged();
    for (std::size_t i = 0; i < go._children.size(); ++i) NotifyDestroy(*go._children[i]);
}

// Frees children before their parent. Each recursive call removes its object from the parent's
// _children, which is what lets the loop end. The alive flags must be cleared before RemoveObject
// deletes the object, so that weak references read null.
void World::ReleaseTree(GameObject& go) {
    while (!go._children.empty()) ReleaseTree(*go._children.back());
    for (auto& c : go._components) {
        c->LifeFlag()->alive = false;
        ForgetComponent(*c);
    }
    if (go._parent) std::erase(go._parent->_children, &go);
    go._parent = nullptr;
    go.LifeFlag()->alive = false;
    RemoveObject(go);
}

// Fills the gap with the last object instead of shifting the rest: removing index 1 of 4 moves the
// object at 3 to 1 and updates its _index. _objects therefore does not keep creation order.
void World::RemoveObject(GameObject& go) {
    const std::size_t idx = go._index;
    if (idx >= _objects.size() || _objects[idx].get() != &go) return;
    std::unique_ptr<GameObject> dead = std::move(_objects[idx]);
    if (idx + 1 != _objects.size()) {
        _objects[idx] = std::move(_objects.back());
        _objects[idx]->_index = idx;
    }
    _objects.pop_back();
    // `dead` goes out of scope here, deleting the object and its components.
}

void World::ProcessDestroys() {
    // Keeps ComponentDestroysPending true while marked components sit in the local batch and the
    // queue itself is empty.
    _processingDestroys = true;
    // Teardown hooks may queue more destruction, so batches are taken until both queues stay
    // empty.
    while (!_destroyQueue.empty() || !_destroyComponentQueue.empty()) {
        auto comps = std::move(_destroyComponentQueue);
        _destroyComponentQueue.clear();
        for (auto& w : comps) {
            Component* c = w.Get();
            // A component whose object is marked too is left alone here; it gets its hooks and is
            // freed together with the object.
            if (c && !c->_gameObject->_destroyPending) FinishDestroy(*c);
        }
        auto objs = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& w : objs) {
            if (GameObject* g = w.Get()) FinishDestroy(*g);
        }
    }
    _processingDestroys = false;
    CompactComponents();
}

namespace {
void ForgetIn(std::vector<Component*>& list, std::size_t slot, const Component& c) {
    // The pointer comparison matters: a component without an Update still passes its _updateSlot,
    // which may be the place of another one.
    if (slot < list.size() && list[slot] == &c) list[slot] = nullptr;
}
// Keeps the order and rewrites the slots: [A, null, C] becomes [A, C] and C's slot goes from 2 to
// 1. slotOf returns a reference, so the assignment reaches the component.
template <class SlotOf>
void Compact(std::vector<Component*>& list, SlotOf slotOf) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) slotOf(*list[i]) = i;
}
}  // namespace

// Entries are nulled and not erased, because a phase loop may be walking the same list by index.
void World::ForgetComponent(Component& c) {
    ForgetIn(_components, c._slot, c);
    ForgetIn(_updaters, c._updateSlot, c);
    ForgetIn(_lateUpdaters, c._lateUpdateSlot, c);
    _componentsDirty = true;
}

void World::CompactComponents() {
    if (!_componentsDirty) return;
    Compact(_components, [](Component& c) -> std::size_t& { return c._slot; });
    Compact(_updaters, [](Component& c) -> std::size_t& { return c._updateSlot; });
    Compact(_lateUpdaters, [](Component& c) -> std::size_t& { return c._lateUpdateSlot; });
    _componentsDirty = false;
}

void World::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    _templates[path] = std::move(builder);
}

bool World::HasTemplate(const std::string& path) const {
    return _templates.count(path) != 0;
}

GameObject* World::Instantiate(const std::string& path, GameObject* parent, Vec3 position,
                               bool active) {
    auto it = _templates.find(path);
    if (it == _templates.end()) {
        _log.Write(LogType::Error, "No object template at resource path \"" + path + "\"");
        return nullptr;
    }
    // Takes the part after the last slash, "ui/Chest" giving "Chest". Without a slash npos + 1
    // wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // Made inactive, so that no Awake runs until the builder has added and set up everything.
    GameObject* root = CreateGameObject(name, parent, false);
    root->transform().SetPosition(position);
    it->second(*root);
    if (active) root->SetActive(true);
    return root;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    _scenes[name] = std::move(builder);
}

bool World::HasScene(const std::string& name) const {
    return _scenes.count(name) != 0;
}

// Only the last name asked for in a frame counts, as a later call overwrites it.
void World::LoadScene(const std::string& name) {
    _pendingScene = name;
}

bool World::LoadSceneNow(const std::string& name) {
    auto it = _scenes.find(name);
    if (it == _scenes.end()) {
        _log.Write(LogType::Error, "Scene '" + name + "' couldn't be loaded: it is not registered");
        return false;
    }
    // Collected first, because destroying an object reorders _objects. Only the root's persistent
    // flag counts; children share its fate.
    std::vector<GameObject*> roots;
    for (auto& o : _objects) {
        if (!o->_parent && !o->_persistent) roots.push_back(o.get());
    }
    for (GameObject* r : roots) {
        if (r->IsAlive()) DestroyImmediate(r);
    }
    CompactComponents();
    // Raised before the builder runs, so that the root objects it creates carry the new handle.
    ++_sceneHandle;
    _activeScene = name;
    SceneBuilder builder = it->second;  // the builder may register scenes
    builder(*this);
    return true;
}

void World::ReserveRenderers() {
    std::size_t count = 0;
    for (Component* c : _components) count += ComponentCast<Renderer>(c) != nullptr;
    // A quarter more for renderers made later, which the list then need not double for.
    _renderers.items.reserve(count + count / 4);
}

// Sees active objects only. Among equal names the first in _objects wins, which need not be the
// oldest.
GameObject* World::Find(const std::string& name) const {
    for (auto& o : _objects) {
        if (o->_activeInHierarchy && !o->_destroyPending && o->_name == name) return o.get();
    }
    return nullptr;
}

void World::RunStartPhase() {
    if (_startQueue.empty()) return;
    // Components enabled by a Start hook land in the emptied queue and start on the next call.
    auto queue = std::move(_startQueue);
    _startQueue.clear();
    for (auto& w : queue) {
        Component* c = w.Get();
        if (!c) continue;
        // Cleared before the tests below, or a component skipped for being disabled could never be
        // queued again.
        c->_startQueued = false;
        if (c->_started || c->_destroyPending) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when next enabled
        c->_started = true;
        c->Start();
    }
    // Keep the buffer's capacity for the next frame.
    if (_startQueue.empty()) {
        // Not done if a Start hook queued more, since the swap would move those entries into the
        // local vector and lose them.
        queue.clear();
        _startQueue.swap(queue);
    }
}

bool World::Ticks(const Component* c) {
    return c && c->_started && !c->_destroyPending && c->_enabled &&
           c->_gameObject->_activeInHierarchy && !c->_gameObject->_destroyPending;
}

void World::RunUpdatePhase() {
    // Components made during the phase wait for the next frame (they have not started).
    const std::size_t n = _updaters.size();
    // The size is tested on each turn because an Update that calls LoadSceneNow compacts the list
    // during the loop.
    for (std::size_t i = 0; i < n && i < _updaters.size(); ++i) {
        if (Component* c = _updaters[i]; Ticks(c)) c->Update();
    }
}

void World::RunLateUpdatePhase() {
    const std::size_t n = _lateUpdaters.size();
    for (std::size_t i = 0; i < n && i < _lateUpdaters.size(); ++i) {
        if (Component* c = _lateUpdaters[i]; Ticks(c)) c->LateUpdate();
    }
}

void World::EndFrame() {
    ProcessDestroys();
    if (_pendingScene) {
        std::string name = std::move(*_pendingScene);
        // Reset before loading, so that a LoadScene made by the builder survives as the request
        // for the next frame.
        _pendingScene.reset();
        LoadSceneNow(name);
    }
}

// Reaches disabled and inactive components too, provided they were awoken; those attached by a
// hook during the loop are left out.
void World::BroadcastApplicationPause(bool paused) {
    const std::size_t n = _components.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = _components[i]; c && c->_awoken) c->OnApplicationPause(paused);
    }
}

void World::BroadcastApplicationQuit() {
    const std::size_t n = _components.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = _components[i]; c && c->_awoken) c->OnApplicationQuit();
    }
}

void World::DestroyAll() {
    // Repeats because OnDestroy hooks may create new objects. Persistent objects go as well.
    while (!_objects.empty()) {
        std::vector<GameObject*> roots;
        for (auto& o : _objects) {
            if (!o->_parent) roots.push_back(o.get());
        }
        if (roots.empty()) break;
        for (GameObject* r : roots) {
            if (r->IsAlive()) DestroyImmediate(r);
        }
    }
    _components.clear();
    _updaters.clear();
    _lateUpdaters.clear();
    _startQueue.clear();
    _destroyQueue.clear();
    _destroyComponentQueue.clear();
}

}  // namespace engine
