/*
 * BasicCheck instantiates the template while the root's flag is unset; BasicComponent::Start sets
 * it, so later scenes skip the step.
 */
#include "app/BasicComponent.h"

#include "app/App.h"
#include "engine/GameObject.h"
#include "engine/World.h"

void BasicCheck::Awake() {
    if (!App::Instance().IsBasicComponentLoaded()) {
        world().Instantiate(BasicComponentPath, nullptr, engine::Vec3{0, 0, 0});
    }
}

void BasicComponent::Start() {
    App::Instance();
    gameObject().DontDestroyOnLoad();
    App::Instance().SetIsBasicComponentLoaded(true);
}
