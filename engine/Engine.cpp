#include "engine/Engine.h"

#include <cassert>
#include <cstdlib>

#include "engine/Tween.h"
#include "engine/UI.h"

namespace engine {

namespace {
std::unique_ptr<Clock> OrSystemClock(std::unique_ptr<Clock> c) {
    return c ? std::move(c) : std::make_unique<SystemClock>();
}
}  // namespace

Engine::Engine(EngineConfig config)
    : _time(OrSystemClock(std::move(config.clock))),
      _scheduler(_time),
      _physics(_log),
      _world(_scheduler, _log),
      _random(config.seed),
      _tweens(std::make_unique<TweenManager>(_time, _random, _log)),
      _resources(std::move(config.dataRoots), _log),
      _settings(config.settings ? std::move(config.settings)
                                : std::make_unique<MemorySettingsStore>()) {
    assert(s_current == nullptr && "only one engine may exist at a time");
    _log.SetEcho(config.echoLog);
    // A battle writes a few lines (a tap on open ground, an ad loading); they take room
    // made here rather than allocating mid-frame.
    _log.Reserve(256, 96);
    s_current = this;
    _physics.Watch(_world);
    // The UI sits in front of the battlefield and takes the presses that land on it.
    _eventSystem.SetFrontRaycaster(
        [this](Vec2 pixels) -> Component* { return RaycastUI(_world, pixels); });
}

Engine::~Engine() {
    Shutdown();
    s_current = nullptr;
}

Engine& Engine::Get() {
    if (!s_current) {
        std::fputs("engine used before it was created\n", stderr);
        std::abort();
    }
    return *s_current;
}

void Engine::Tick() {
    _time.BeginFrame();
    _log.SetStamp(_time.frameCount(), _time.realtimeSinceStartup());
    _input.BeginFrame();
    onBeginFrame.Invoke();
    _eventSystem.Process(_input, _physics, Camera::Main(), _screen);
    onPreUpdate.Invoke();
    _world.RunStartPhase();
    _world.RunUpdatePhase();
    _scheduler.ResumeUpdatePhase();
    _tweens->Update();
    onPostUpdate.Invoke();
    _physics.Step();
    onPostPhysics.Invoke();
    _world.RunLateUpdatePhase();
    onRender.Invoke();
    _scheduler.ResumeEndOfFramePhase();
    _world.EndFrame();
    onEndFrame.Invoke();
}

void Engine::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    _time.SetPaused(paused);
    _world.BroadcastApplicationPause(paused);
}

void Engine::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    _world.BroadcastApplicationQuit();
    // Before the objects go: a value tween may reach into any of them.
    _tweens->KillAll();
    _world.DestroyAll();
    _scheduler.StopEverything();
}

}  // namespace engine
