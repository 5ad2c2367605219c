#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Scheduler;
class LogSink;

class Renderer;

// Enabled renderers of active objects, in no particular order; `version` moves on
// every change so that a sorted copy knows when it is stale.
struct RendererList {
    std::vector<Renderer*> items;
    std::uint64_t version = 0;
};

using SceneBuilder = std::function<void(World&)>;
// Fills a freshly made, inactive root object; the world activates it afterwards.
using TemplateBuilder = std::function<void(GameObject& root)>;

// Owns every game object, dispatches the component lifecycle in creation order,
// destroys at the end of the frame, loads scenes by name and builds templates.
class World {
public:
    World(Scheduler& scheduler, LogSink& log);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr,
                                 bool active = true);
    // Deferred to the end of the frame; the object and its children then read as dead.
    void Destroy(GameObject* obj);
    void Destroy(Component* c);
    // At once, for shutdown and scene unloading.
    void DestroyImmediate(GameObject* obj);

    // Templates ("prefabs") by resource path.
    void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    bool HasTemplate(const std::string& path) const;
    GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr,
                            Vec3 position = {}, bool active = true);

    // Scenes by name. LoadScene (single mode) takes effect at the end of the frame:
    // every object not marked persistent is destroyed, then the builder runs.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    void LoadScene(const std::string& name);
    bool LoadSceneNow(const std::string& name);
    const std::string& ActiveSceneName() const { return _activeScene; }

    // Counts the changes that can stop a collider taking part or change an object's
    // components without its colliders hearing of it: objects and components marked
    // for destruction, components attached and removed. Physics2D relies on what it
    // gathered while this stays the same (see Physics2D::SendTo).
    std::uint64_t StructureVersion() const { return _structureVersion; }
    // Counts changes to the objects above those whose positions Physics2D keeps
    // (see Transform): while it stays the same, their parents are where they were.
    std::uint64_t PlacementVersion() const { return _placementVersion; }
    void PlacementChanged() { ++_placementVersion; }
    // Whether some component may be marked for destruction and not yet gone.
    bool ComponentDestroysPending() const {
        return !_destroyComponentQueue.empty() || _processingDestroys;
    }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : _components) {
            if (!c || c->_destroyPending) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = ComponentCast<T>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _components) {
            if (!c || c->_destroyPending) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = ComponentCast<T>(c)) out.push_back(t);
        }
        return out;
    }
    GameObject* Find(const std::string& name) const;
    std::size_t ObjectCount() const { return _objects.size(); }

    // Frame phases, called by the engine.
    void RunStartPhase();
    void RunUpdatePhase();
    void RunLateUpdatePhase();
    void EndFrame();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();
    void DestroyAll();

    // Enabled cameras in the order they were enabled (the last is the main one).
    std::vector<Weak<class Camera>>& Cameras() { return _cameras; }
    // Enabled UI canvases in the order they were enabled.
    std::vector<Weak<class Canvas>>& Canvases() { return _canvases; }
    RendererList& Renderers() { return _renderers; }
    // Room in the enabled list for every renderer there is, so that switching pooled
    // objects on allocates nothing.
    void ReserveRenderers();
    Scheduler& scheduler() { return _scheduler; }
    LogSink& log() { return _log; }

private:
    std::uint64_t _structureVersion = 0;
    std::uint64_t _placementVersion = 0;
    friend class GameObject;
    friend class Component;
    void OnComponentAttached(GameObject& go, Component& c, bool updates, bool lateUpdates);
    void RefreshActivation(GameObject& go);
    void Activate(GameObject& go);
    void Deactivate(GameObject& go);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void MarkDestroy(GameObject& go);
    void FinishDestroy(GameObject& go);
    void NotifyDestroy(GameObject& go);
    void ReleaseTree(GameObject& go);
    void FinishDestroy(Component& c);
    void RemoveObject(GameObject& go);
    void ProcessDestroys();
    void ForgetComponent(Component& c);
    void CompactComponents();
    static bool Ticks(const Component* c);

    Scheduler& _scheduler;
    LogSink& _log;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;  // creation order; null once destroyed
    // The components whose class declares Update / LateUpdate, also in creation order.
    std::vector<Component*> _updaters;
    std::vector<Component*> _lateUpdaters;
    std::vector<Weak<Component>> _startQueue;
    // Weak: an object queued here may be destroyed at once before the frame ends.
    std::vector<Weak<GameObject>> _destroyQueue;
    std::vector<Weak<Component>> _destroyComponentQueue;
    std::vector<Weak<class Camera>> _cameras;
    std::vector<Weak<class Canvas>> _canvases;
    RendererList _renderers;
    std::map<std::string, TemplateBuilder> _templates;
    std::map<std::string, SceneBuilder> _scenes;
    std::optional<std::string> _pendingScene;
    std::string _activeScene;
    int _sceneHandle = 1;
    bool _componentsDirty = false;
    bool _processingDestroys = false;
};

}  // namespace engine
