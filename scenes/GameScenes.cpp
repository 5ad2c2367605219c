/*
 * Assembles the loading scene, the battle scene and the persistent objects, and registers them
 * with the world along with the templates and hooks they need. RegisterGameContent runs first and
 * builds no scene itself; the builders run later, when their scene or template is asked for.
 * Objects whose components depend on each other are created inactive, have their fields filled and
 * are then switched on, so that no component becomes active half wired. The battle scene follows
 * an order in which pools come before effects, and the camera, lines and HUD before the game
 * manager that ties them together.
 */
#include "scenes/GameScenes.h"

#include "BuildInfo.h"

#include "app/AppStarter.h"
#include "app/BasicComponent.h"
#include "battle/BehaviorTasks.h"
#include "battle/GameCameraController.h"
#include "battle/GameEffectManager.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelPlane.h"
#include "battle/LineController.h"
#include "battle/LineRender.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideManager.h"
#include "features/Loading.h"
#include "framework/Dialog.h"
#include "framework/FloatingWindow.h"
#include "framework/JobManager.h"
#include "framework/LocalizationExtention.h"
#include "framework/NoticeBoard.h"
#include "framework/PoolManager.h"
#include "scenes/ActorTemplates.h"
#include "scenes/BattleArt.h"
#include "scenes/BattleHud.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameWiring.h"
#include "scenes/UiBuilders.h"
#include "screens/GameADHost.h"
#include "screens/GameUIManager.h"
#include "services/ADHost.h"
#include "services/LocalNotificationManager.h"
#include "widgets/AudioClipHelper.h"
#include "widgets/AudioManager.h"
#include "widgets/Fitters.h"
#include "widgets/GameClips.h"
#include "widgets/SceneBGM.h"
#include "widgets/SoundPoint.h"
#include "widgets/VibrationManager.h"

namespace {
// The toast sits above every dialog.
void BuildToast(engine::GameObject& root) {
    engine::World& w = root.world();
    engine::GameObject* canvasObj = engine::CreateUIObject(w, "FloatingWindow", &root);
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    // The overlay canvases are ranked by these numbers: the notice strip has 999, the toast 1000
    // and the scene transition 2000. A new overlay has to find its place among them.
    canvas->sortingOrder = 1000;
    FitCanvasToScreen(*canvas, PhoneMatch);
    auto* toast = canvasObj->AddComponent<FloatingWindow>();
    // The panel starts hidden, while the component sits on the canvas above it. This way the toast
    // stays active and can show the panel when there is something to say.
    engine::GameObject* panel = engine::CreateUIObject(w, "Panel", canvasObj, false);
    panel->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 200}, {760, 130});
    auto* bg = panel->AddComponent<engine::Image>();
    bg->color = engine::Color::RGBA8(20, 24, 36, 220);
    bg->cornerRadius = 30;
    bg->raycastTarget = false;
    // The group spans the background and the text, so both can fade as one. It also lets touches
    // through, so a toast never swallows a press meant for the screen below.
    toast->_mainGroup = panel->AddComponent<engine::CanvasGroup>();
    toast->_mainGroup->blocksRaycasts = false;
    engine::GameObject* label = engine::CreateUIObject(w, "Text", panel);
    label->GetComponent<engine::RectTransform>()->SetStretch(30, 10, 30, 10);
    toast->_text = label->AddComponent<engine::Text>();
    toast->_text->fontSize = 44;
    toast->_mainPanel = panel;
}

// Lasting notices, just under the battle's top row and above every dialog.
void BuildNoticeStrip(engine::GameObject& root) {
    engine::World& w = root.world();
    engine::GameObject* canvasObj = engine::CreateUIObject(w, "NoticeStrip", &root);
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 999;
    FitCanvasToScreen(*canvas, PhoneMatch);
    auto* strip = canvasObj->AddComponent<NoticeStrip>();
    engine::GameObject* panel = engine::CreateUIObject(w, "Panel", canvasObj, false);
    // The last argument puts the pivot on the top edge, so the strip covers 150 to 226 units below
    // the top of the screen.
    panel->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 1}, {0, -150}, {1040, 76},
                                                           {0.5f, 1});
    auto* bg = panel->AddComponent<engine::Image>();
    bg->color = engine::Color::RGBA8(120, 30, 30, 225);
    bg->cornerRadius = 22;
    // A notice can stay up for long, so its background must not block presses.
    bg->raycastTarget = false;
    engine::GameObject* label = engine::CreateUIObject(w, "Text", panel);
    label->GetComponent<engine::RectTransform>()->SetStretch(24, 8, 24, 8);
    strip->text = label->AddComponent<engine::Text>();
    strip->text->fontSize = 34;
    strip->panel = panel;
}

// A black or white sheet over everything, faded in and out between scenes.
void BuildTransition(engine::GameObject& root) {
    engine::World& w = root.world();
    engine::GameObject* canvasObj = engine::CreateUIObject(w, "Transition", &root);
    // The highest order of the overlays here, so that the sheet also covers toasts and notices.
    // The canvas needs no fitting because the sheet stretches over all of it, whatever its scale.
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 2000;
    auto* transition = canvasObj->AddComponent<Veyloft::Dialog::TransitionManager>();
    engine::GameObject* sheet = engine::CreateUIObject(w, "Sheet", canvasObj, false);
    sheet->GetComponent<engine::RectTransform>()->SetStretch();
    transition->_transitionImage = sheet->AddComponent<engine::Image>();
    // The sheet takes no presses itself, even while it covers the screen.
    transition->_transitionImage->raycastTarget = false;
}

// Gathers the game-wide services on one root, built from the template that BasicCheck names. Both
// scenes carry a BasicCheck, so either can be the first one opened.
void BuildBasicComponent(engine::GameObject& root) {
    root.SetName("BasicComponent");
    root.AddComponent<BasicComponent>();
    root.AddComponent<JobManager>();
    root.AddComponent<Veyloft::Dialog::DialogManager>();
    root.AddComponent<Veyloft::Dialog::UICamera>();
    root.AddComponent<AudioManager>();
    // The clips are looked up in the engine's audio, so GameClips::Register must have run;
    // RegisterGameContent does that before it registers this template.
    root.AddComponent<AudioClipHelper>()->LoadClips(engine::Engine::Get().audio());
    root.AddComponent<VibrationManager>();
    BuildToast(root);
    BuildNoticeStrip(root);
    BuildTransition(root);
}

void BuildSoundPoint(engine::GameObject& root) {
    // Added first so that the audio source is already on the object when SoundPoint arrives.
    root.AddComponent<engine::AudioSource>();
    root.AddComponent<SoundPoint>();
}

// After the persistent objects, whose audio manager it plays on.
void AddSceneMusic(engine::World& world, const char* track) {
    // Created inactive so that the clip is set by the time SceneBGM becomes active. Switched on
    // earlier, it would start with no track.
    engine::GameObject* music = world.CreateGameObject("SceneBGM", nullptr, false);
    music->AddComponent<SceneBGM>()->_bgmClip = engine::Engine::Get().audio().Clip(track);
    music->SetActive(true);
}

// The battlefield art under a dusk tint, the title and a progress bar.
void BuildLoadingScene(engine::World& world) {
    engine::GameObject* starter = world.CreateGameObject("AppStarter");
    starter->AddComponent<AppStarter>();
    // Placed at the start because the music added at the end needs the persistent objects.
    starter->AddComponent<BasicCheck>();

    // The whole canvas stays inactive until its last field is filled. Loading is created under it
    // and so waits as well.
    engine::GameObject* canvasObj = engine::CreateUIObject(world, "LoadingCanvas", nullptr, false);
    canvasObj->AddComponent<engine::Canvas>();
    // A plain dark fill behind the art, for screens that the fixed-size background does not cover.
    auto* backdrop = canvasObj->AddComponent<engine::Image>();
    backdrop->color = engine::Color::RGBA8(18, 22, 30);
    engine::GameObject* bg = engine::CreateUIObject(world, "BG", canvasObj);
    auto* bgTran = bg->GetComponent<engine::RectTransform>();
    // The art has the reference size from Loading, which also receives this transform and can
    // adapt it to the screen.
    bgTran->SetFixed({0.5f, 0.5f}, {0, 0}, {Loading::ReferenceWidth, Loading::ReferenceHeight});
    auto* bgImage = bg->AddComponent<engine::Image>();
    bgImage->sprite = "battlefield";
    bgImage->raycastTarget = false;
    // A child of the art, so the tint keeps to its size and position.
    engine::GameObject* tint = engine::CreateUIObject(world, "Tint", bg);
    tint->GetComponent<engine::RectTransform>()->SetStretch();
    auto* tintImage = tint->AddComponent<engine::Image>();
    tintImage->color = engine::Color::RGBA8(10, 14, 34, 150);
    tintImage->raycastTarget = false;

    engine::GameObject* title = engine::CreateUIObject(world, "Title", canvasObj);
    title->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 420}, {1000, 200});
    auto* titleText = title->AddComponent<engine::Text>();
    titleText->text = LINEHOLDS_GAME_TITLE;
    titleText->fontSize = 150;
    titleText->bold = true;
    titleText->color = engine::Color::RGBA8(255, 236, 170);

    engine::GameObject* bar = engine::CreateUIObject(world, "Progress", canvasObj);
    bar->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0}, {0, 330}, {760, 44});
    auto* track = bar->AddComponent<engine::Image>();
    track->color = engine::Color::RGBA8(8, 10, 16, 200);
    track->cornerRadius = 22;
    engine::GameObject* fill = engine::CreateUIObject(world, "Fill", bar);
    auto* fillImage = fill->AddComponent<engine::Image>();
    fillImage->color = engine::Color::RGBA8(120, 210, 110);
    fillImage->cornerRadius = 22;
    fillImage->raycastTarget = false;
    // The slider is used as a display: it sizes the fill from its value, and with interactable off
    // the player cannot drag it.
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = fill->GetComponent<engine::RectTransform>();
    slider->interactable = false;

    engine::GameObject* loadingObj = world.CreateGameObject("Loading", canvasObj);
    auto* loading = loadingObj->AddComponent<Loading>();
    loading->imgBGTran = bgTran;
    loading->progressSlider = slider;
    canvasObj->SetActive(true);
    AddSceneMusic(world, GameClips::LoadingTheme);
}

// The battle: camera, battlefield, the root of the actors and the battle's managers.
void BuildGameScene(engine::World& world) {
    engine::GameObject* basic = world.CreateGameObject("BasicCheck");
    // Comes before the rest of the battle, which relies on the persistent services when this scene
    // is opened directly.
    basic->AddComponent<BasicCheck>();

    engine::GameObject* cam = world.CreateGameObject("GameCamera", nullptr, false);
    auto* camera = cam->AddComponent<engine::Camera>();
    auto* fit = cam->AddComponent<GameCameraController>();
    fit->gameCamera = camera;
    // Wider than the default so the top row, the prop panel and the banner below it
    // sit clear of every level's buildings on a 9:16 screen.
    fit->basicSize = 6.3f;
    // Shakes the camera's own object; the effect manager below is given this component to trigger
    // it.
    auto* shake = cam->AddComponent<CameraShake>();
    shake->cameraTran = cam;
    cam->SetActive(true);

    // Pools of the battle's effects, then the manager that shows them.
    engine::GameObject* pools = world.CreateGameObject("Pools", nullptr, false);
    // An entry holds the pool's name, the template path and the number of copies. For the effects
    // the name doubles as the last part of the path, so a pool called X is filled from
    // "Effects/X".
    std::vector<ObjectPoolInfo> infos;
    for (const char* name :
         {GameEffectManager::PropBombFireBallName, GameEffectManager::PropBombExplosionName,
          GameEffectManager::PropFrozenEffectName, GameEffectManager::ChildHitEffectName,
          GameEffectManager::LevelUpEffectName}) {
        infos.push_back({name, std::string("Effects/") + name, 4});
    }
    // Sounds overlap: a busy battle plays a dozen at once, and a copy made mid-battle
    // allocates.
    infos.push_back({SoundPoint::PoolID, SoundPoint::TemplatePath, 16});
    // The list is moved into the manager at construction, so infos must not be used after this
    // line.
    pools->AddComponent<PoolManager>(std::move(infos));
    pools->SetActive(true);
    // Set up after the pools are active, as the effects it shows come out of them.
    engine::GameObject* effectsObj = world.CreateGameObject("GameEffectManager", nullptr, false);
    auto* effects = effectsObj->AddComponent<GameEffectManager>();
    effects->cameraShake = shake;
    // Three starting points for the bombs, from left to right at the same height. They are
    // children of an object left at the origin, so world and local positions agree.
    for (float x : {-2.2f, 0.f, 2.2f}) {
        engine::GameObject* p = world.CreateGameObject("BombStart", effectsObj);
        p->transform().SetPosition({x, 6.f, 0});
        effects->propBombEffectBeginPoints.push_back(p);
    }
    effects->propFrozenEffectBeginPoint = world.CreateGameObject("FrozenStart", effectsObj);
    effects->propFrozenEffectBeginPoint->transform().SetPosition({0, 6.f, 0});
    // Stays hidden until a win, even after its parent is switched on below. Order 40 puts it over
    // the swipe trail at 30, the drag line at 2 and the ground at -100.
    effects->winEffect = world.CreateGameObject("WinEffect", effectsObj, false);
    auto* winLook = effects->winEffect->AddComponent<engine::SpriteRenderer>();
    winLook->SetSprite("effect_win");
    winLook->SetSize({6.f, 6.f});
    winLook->SetSortingOrder(40);
    effectsObj->SetActive(true);

    engine::GameObject* plane = world.CreateGameObject("LevelPlane");
    auto* levelPlane = plane->AddComponent<LevelPlane>();
    auto* ground = plane->AddComponent<engine::SpriteRenderer>();
    ground->SetSprite("battlefield");
    ground->SetSize({12.f, 16.f});
    ground->SetSortingOrder(-100);
    // Tablets and landscape windows see past the field's sides: more of the same ground.
    for (float x : {-12.f, 12.f}) {
        engine::GameObject* side = world.CreateGameObject("GroundBeyond", plane);
        side->transform().SetLocalPosition({x, 0, 0});
        auto* more = side->AddComponent<engine::SpriteRenderer>();
        more->SetSprite("battlefield");
        more->SetSize({12.f, 16.f});
        more->SetSortingOrder(-100);
    }

    engine::GameObject* actorRoot = world.CreateGameObject("ActorRoot");

    // Kept inactive until the controller has its renderer, root, camera, plane and trail.
    engine::GameObject* lines = world.CreateGameObject("LineController", nullptr, false);
    engine::GameObject* lineRoot = world.CreateGameObject("LineRoot", lines);
    engine::GameObject* dragLine = world.CreateGameObject("DragLine", lines);
    auto* dragRenderer = dragLine->AddComponent<engine::LineRenderer>();
    dragRenderer->SetSortingOrder(2);
    auto* dragRender = dragLine->AddComponent<LineRender>();
    dragRender->lineRenderer = dragRenderer;
    // Maps the line types to their looks: one for an invalid drag, one for the player and one for
    // each of the three AI sides. A type missing from this list would have no material here to
    // look up.
    dragRender->lineMaterialDatas = {{LineMaterialType::Invalid, "line_invalid"},
                                     {LineMaterialType::Player, "line_player"},
                                     {LineMaterialType::AI_A, "line_ai_a"},
                                     {LineMaterialType::AI_B, "line_ai_b"},
                                     {LineMaterialType::AI_C, "line_ai_c"}};
    // Created inactive on its own account, so switching on the parent leaves the trail hidden
    // until the controller shows it for a swipe.
    engine::GameObject* trail = world.CreateGameObject("SwipeTrail", lines, false);
    auto* trailSprite = trail->AddComponent<engine::SpriteRenderer>();
    trailSprite->SetSprite("swipe_trail");
    trailSprite->SetSize({0.35f, 0.35f});
    trailSprite->SetSortingOrder(30);
    auto* streak = trail->AddComponent<engine::TrailRenderer>();
    // The streak lives 0.22 seconds, narrowing from 0.16 to 0.02 and fading to clear, so it ends
    // in a point and not a cut edge.
    streak->SetTime(0.22f);
    streak->SetWidths(0.16f, 0.02f);
    streak->SetColors(engine::Color::RGBA8(236, 248, 255, 230),
                      engine::Color::RGBA8(120, 200, 255, 0));
    auto* controller = lines->AddComponent<LineController>();
    controller->lineRender = dragRender;
    controller->lineRoot = lineRoot;
    controller->camera = camera;
    controller->levelPlane = levelPlane;
    controller->mouseTrailRendererObj = trail;
    lines->SetActive(true);

    // The manager depends on nearly everything above, so it is made late and stays inactive while
    // it is wired.
    engine::GameObject* manager = world.CreateGameObject("GameManager", nullptr, false);
    auto* loader = manager->AddComponent<LevelLoader>();
    loader->actorRoot = actorRoot;
    // The HUD has to exist before the manager's fields are filled, as the manager holds a pointer
    // to it.
    GameUIManager* hud = BuildBattleHud(world);
    auto* gm = manager->AddComponent<GameManager>();
    gm->gameUIManager = hud;
    gm->levelLoader = loader;
    gm->lineController = controller;
    // The hooks go in after the fields are set and before the manager is switched on, so that they
    // are in place for whatever it does on becoming active.
    WireBattle(*gm);
    manager->SetActive(true);

    // After the battle's manager, whose start it listens for.
    const GuideOverlay overlay = BuildGuideOverlay(world);
    engine::GameObject* guideObj = world.CreateGameObject("GameGuideManager", nullptr, false);
    // The guide gets both the battle camera and the overlay's canvas, since it deals with the
    // battlefield and with a hand drawn on the UI. The overlay struct is a plain bundle of
    // pointers and is done with once they are copied.
    auto* guide = guideObj->AddComponent<GameGuideManager>();
    guide->cameraGame = camera;
    guide->cameraUI = overlay.canvas;
    guide->guideHand = overlay.hand;
    guide->textGuideDes = overlay.hint;
    guide->guideDesPanel = overlay.hintPanel;
    guideObj->SetActive(true);

    world.CreateGameObject("InGameCheck")->AddComponent<InGameCheck>();
    AddSceneMusic(world, GameClips::BattleTheme);
    world.CreateGameObject("LocalNotificationManager")->AddComponent<LocalNotificationManager>();
}
}  // namespace

// Called before any scene or template is used. Everything here is registration or global set-up,
// so the builders can count on the clips, the ad host and the text hooks when they run.
void RegisterGameContent(engine::World& world) {
    WireGame();
    // Troops take no pointer events; leaving their shapes out keeps the per-frame
    // search under the pointer down to the buildings.
    engine::Engine::Get().eventSystem().SetEventMask(~ContactCategory::Troop);
    GameClips::Register(engine::Engine::Get().audio());
    // The paths come from the classes that use them, so the registered name and the requested one
    // cannot drift apart. The battle's sound pool uses the same SoundPoint constant.
    world.RegisterTemplate(BasicCheck::BasicComponentPath, BuildBasicComponent);
    world.RegisterTemplate(SoundPoint::TemplatePath, BuildSoundPoint);
    // Tagged texts may sit on the UI's labels.
    LocalizationExtention::AddLabelKind<engine::Text>(
        [](engine::Text& t, const std::string& s) { t.text = s; });
    // Ownership of the host passes to ADHost. The ad loading dialog reads its text from it while
    // being built, so this has to come before such a dialog can be made.
    ADHost::Install(std::make_unique<GameADHost>());
    // The engine asks this function for a sprite's proportions, which keeps it independent of the
    // game's art.
    engine::SetSpriteAspectSource(
        [](const std::string& sprite) { return BattleArt::Aspect(sprite); });
    RegisterBattleTasks();
    RegisterActorTemplates(world);
    RegisterDialogTemplates(world);
    // The names are the keys by which the scenes are loaded. Registering stores the builders;
    // nothing of either scene exists yet.
    world.RegisterScene("Loading", BuildLoadingScene);
    world.RegisterScene("Game", BuildGameScene);
}
