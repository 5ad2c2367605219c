#include "scenes/GameScenes.h"

#include "app/AppStarter.h"
#include "app/BasicComponent.h"
#include "engine/World.h"
#include "framework/JobManager.h"

namespace {
void BuildBasicComponent(engine::GameObject& root) {
    root.SetName("BasicComponent");
    root.AddComponent<BasicComponent>();
    root.AddComponent<JobManager>();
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
