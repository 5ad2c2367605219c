#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/LogSink.h"
#include "engine/Physics2D.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SettingsStore.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

class TweenManager;

struct EngineConfig {
    std::unique_ptr<Clock> clock;             // default: the system clock
    std::unique_ptr<SettingsStore> settings;  // default: in memory
    std::vector<std::filesystem::path> dataRoots;
    std::uint32_t seed = 1;
    bool echoLog = true;
};

// The engine instance: time, objects and scenes, routines, randomness, assets,
// stored settings and the log. One exists at a time; game code reaches it the
// way it would reach a commercial engine's static API, through Engine::Get().
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet() { return s_current; }

    // One frame: time, input and pointer events, pre-update hooks, Start, Update, routines, tweens,
    // post-update hooks, 2D contacts, LateUpdate, render hooks, end-of-frame routines, destroys and
    // scene loads.
    void Tick();
    // Application events, as the platform reports them. A pause stops game time
    // (Time::SetPaused) and sends OnApplicationPause to every awoken component.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // Sends OnApplicationQuit, kills every tween and destroys every object. Idempotent.
    void Shutdown();

    Time& time() { return _time; }
    LogSink& log() { return _log; }
    Scheduler& scheduler() { return _scheduler; }
    Physics2D& physics() { return _physics; }
    Input& input() { return _input; }
    EventSystem& eventSystem() { return _eventSystem; }
    World& world() { return _world; }
    Random& random() { return _random; }
    TweenManager& tweens() { return *_tweens; }
    Resources& resources() { return _resources; }
    SettingsStore& settings() { return *_settings; }
    Screen& screen() { return _screen; }
    Audio& audio() { return _audio; }
    // Replaces the store (the settings file is opened once the data folder is known).
    void SetSettings(std::unique_ptr<SettingsStore> store) { _settings = std::move(store); }

    // Hooks for engine services (input, contacts, tweens, rendering).
    // After the frame's time and input are read, before any press is handed out.
    Event<> onBeginFrame;
    Event<> onPreUpdate;
    Event<> onPostUpdate;
    Event<> onPostPhysics;  // after the frame's contacts were sent, before LateUpdate
    Event<> onRender;
    Event<> onEndFrame;

private:
    static inline Engine* s_current = nullptr;
    LogSink _log;
    Audio _audio;  // outlives the world, whose players stop as they go
    Time _time;
    Scheduler _scheduler;
    Physics2D _physics;  // outlives the world, whose colliders leave it as they go
    Input _input;
    EventSystem _eventSystem;
    World _world;
    Random _random;
    std::unique_ptr<TweenManager> _tweens;
    Resources _resources;
    std::unique_ptr<SettingsStore> _settings;
    Screen _screen;
    bool _paused = false;
    bool _quitRequested = false;
    bool _shutDown = false;
};

}  // namespace engine
