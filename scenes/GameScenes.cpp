#include "scenes/GameScenes.h"

#include "app/AppStarter.h"
#include "app/BasicComponent.h"
#include "battle/GameCameraController.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelPlane.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"
#include "framework/JobManager.h"
#include "scenes/ActorTemplates.h"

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

// The battle: camera, battlefield, the root of the actors and the battle's managers.
void BuildGameScene(engine::World& world) {
    engine::GameObject* basic = world.CreateGameObject("BasicCheck");
    basic->AddComponent<BasicCheck>();

    engine::GameObject* cam = world.CreateGameObject("GameCamera", nullptr, false);
    auto* camera = cam->AddComponent<engine::Camera>();
    cam->AddComponent<GameCameraController>()->gameCamera = camera;
    cam->SetActive(true);

    engine::GameObject* plane = world.CreateGameObject("LevelPlane");
    plane->AddComponent<LevelPlane>();
    auto* ground = plane->AddComponent<engine::SpriteRenderer>();
    ground->SetSprite("battlefield");
    ground->SetSize({12.f, 16.f});
    ground->SetSortingOrder(-100);

    engine::GameObject* actorRoot = world.CreateGameObject("ActorRoot");

    engine::GameObject* manager = world.CreateGameObject("GameManager", nullptr, false);
    auto* loader = manager->AddComponent<LevelLoader>();
    loader->actorRoot = actorRoot;
    manager->AddComponent<GameManager>()->levelLoader = loader;
    manager->SetActive(true);
}
}  // namespace

void RegisterGameContent(engine::World& world) {
    world.RegisterTemplate(BasicCheck::BasicComponentPath, BuildBasicComponent);
    RegisterActorTemplates(world);
    world.RegisterScene("Loading", BuildLoadingScene);
    world.RegisterScene("Game", BuildGameScene);
}
