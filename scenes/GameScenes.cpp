#include "scenes/GameScenes.h"

#include "app/AppStarter.h"
#include "app/BasicComponent.h"
#include "engine/World.h"

namespace {
void BuildBasicComponent(engine::GameObject& root) {
    root.SetName("BasicComponent");
    root.AddComponent<BasicComponent>();
}

void BuildLoadingScene(engine::World& world) {
    engine::GameObject* starter = world.CreateGameObject("AppStarter");
    starter->AddComponent<AppStarter>();
    starter->AddComponent<BasicCheck>();
}
}  // namespace

void RegisterGameContent(engine::World& world) {
    world.RegisterTemplate(BasicCheck::BasicComponentPath, BuildBasicComponent);
    world.RegisterScene("Loading", BuildLoadingScene);
}
