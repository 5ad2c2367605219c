#include "scenes/GameScenes.h"

#include "app/AppStarter.h"
#include "app/BasicComponent.h"
#include "battle/BehaviorTasks.h"
#include "battle/GameCameraController.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelPlane.h"
#include "battle/LineController.h"
#include "battle/LineRender.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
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
    auto* levelPlane = plane->AddComponent<LevelPlane>();
    auto* ground = plane->AddComponent<engine::SpriteRenderer>();
    ground->SetSprite("battlefield");
    ground->SetSize({12.f, 16.f});
    ground->SetSortingOrder(-100);

    engine::GameObject* actorRoot = world.CreateGameObject("ActorRoot");

    engine::GameObject* lines = world.CreateGameObject("LineController", nullptr, false);
    engine::GameObject* lineRoot = world.CreateGameObject("LineRoot", lines);
    engine::GameObject* dragLine = world.CreateGameObject("DragLine", lines);
    auto* dragRenderer = dragLine->AddComponent<engine::LineRenderer>();
    dragRenderer->SetSortingOrder(2);
    auto* dragRender = dragLine->AddComponent<LineRender>();
    dragRender->lineRenderer = dragRenderer;
    dragRender->lineMaterialDatas = {{LineMaterialType::Invalid, "line_invalid"}, {LineMaterialType::Player, "line_player"},
                                     {LineMaterialType::AI_A, "line_ai_a"},       {LineMaterialType::AI_B, "line_ai_b"},
                                     {LineMaterialType::AI_C, "line_ai_c"}};
    engine::GameObject* trail = world.CreateGameObject("SwipeTrail", lines, false);
    auto* trailSprite = trail->AddComponent<engine::SpriteRenderer>();
    trailSprite->SetSprite("swipe_trail");
    trailSprite->SetSize({0.35f, 0.35f});
    trailSprite->SetSortingOrder(30);
    auto* controller = lines->AddComponent<LineController>();
    controller->lineRender = dragRender;
    controller->lineRoot = lineRoot;
    controller->camera = camera;
    controller->levelPlane = levelPlane;
    controller->mouseTrailRendererObj = trail;
    lines->SetActive(true);

    engine::GameObject* manager = world.CreateGameObject("GameManager", nullptr, false);
    auto* loader = manager->AddComponent<LevelLoader>();
    loader->actorRoot = actorRoot;
    auto* gm = manager->AddComponent<GameManager>();
    gm->levelLoader = loader;
    gm->lineController = controller;
    manager->SetActive(true);
}
}  // namespace

void RegisterGameContent(engine::World& world) {
    // Troops take no pointer events; leaving their shapes out keeps the per-frame
    // search under the pointer down to the buildings.
    engine::Engine::Get().eventSystem().SetEventMask(~ContactCategory::Troop);
    world.RegisterTemplate(BasicCheck::BasicComponentPath, BuildBasicComponent);
    RegisterBattleTasks();
    RegisterActorTemplates(world);
    world.RegisterScene("Loading", BuildLoadingScene);
    world.RegisterScene("Game", BuildGameScene);
}
