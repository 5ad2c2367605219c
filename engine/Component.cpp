/*
 * Connects a component to its object's world: changes of the enabled flag reach the world, which
 * runs the hooks, and coroutines go to the world's scheduler with this component as their owner.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/World.h"

namespace engine {

Transform& Component::transform() const {
    return _gameObject->transform();
}

World& Component::world() const {
    return _gameObject->world();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyPending && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The new flag is stored even when the world is not told: on an inactive object, before Awake,
    // or once destruction is pending.
    if (!_gameObject || !_gameObject->activeInHierarchy() || !_awoken || _destroyPending) return;
    if (enabled) {
        world().EnableComponent(*this);
    } else {
        world().DisableComponent(*this);
    }
}

RoutineId Component::StartCoroutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        world().log().Write(LogType::Error,
                            "Coroutine couldn't be started because the game object '" +
                                _gameObject->Name() + "' is inactive!");
        // Scheduler ids start at 1, so 0 means nothing was started, and stopping it matches no
        // routine.
        return 0;
    }
    return world().scheduler().Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineId id) {
    world().scheduler().Stop(id);
}

void Component::StopAllCoroutines() {
    world().scheduler().StopAll(this);
}

}  // namespace engine
