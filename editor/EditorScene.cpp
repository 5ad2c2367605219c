/*
 * Builds the level editor's scene in code and carries its state through a play-test. The scene
 * builder makes the camera, map, manager with palette and panel, links them by plain pointers, and
 * switches the manager and the panel on once they are filled in. EditorPlayTest::Begin stores the
 * level and history in an object that outlives scene loads, then loads the battle. Back loads the
 * editor again, and the freshly built scene takes the kept state through RestoreInto. The
 * `waiting` flag marks that there is something to take.
 */
#include "editor/EditorScene.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/GameCameraController.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "battle/LineRender.h"
#include "editor/GameActorEditor.h"
#include "editor/LineTest.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyCode.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "framework/Log.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The map as the camera shows it: the battlefield on top, the palette below, the
// panel at the bottom of the screen.
constexpr float CameraSize = 10.f;
// The camera size is half the visible height, so the view runs from y = -14.4 up to 5.6.
constexpr float CameraY = -4.4f;
// Centre of the first palette row; with the step below, the next rows lie at -6.85 and -7.75.
constexpr float PaletteTop = -5.95f;
constexpr float PaletteRowStep = 0.9f;
constexpr float PaletteColumnStep = 0.95f;
constexpr int PaletteColumns = 10;
constexpr float PaletteScale = 0.8f;
// Distance the level tool wants every actor's drawing to keep from the screen's edge.
constexpr float ScreenMargin = 0.15f;

const Color PanelColor = Color::RGBA8(22, 26, 38, 235);
const Color ButtonColor = Color::RGBA8(64, 84, 130);
const Color FieldColor = Color::RGBA8(235, 238, 245);
const Color TextColor = Color::RGBA8(240, 242, 248);

// The part of the map both a 9:16 and a 9:20 phone show (what the level tool checks).
Vec2 VisibleHalfSize() {
    // Starts far too large so that the first phone replaces it; each axis then keeps its smaller
    // value, which both screens can show.
    Vec2 half{1e9f, 1e9f};
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1080, 2400}}) {
        const float size = std::clamp(GameCameraController::TargetSize(5.2f, w, h),
                                      GameCameraController::MinSize, GameCameraController::MaxSize);
        half.y = std::min(half.y, size);
        // Half the width follows from the aspect: a size of 6 shows 3.375 on the 9:16 screen but
        // 2.7 on the 9:20 one.
        half.x = std::min(half.x, size * static_cast<float>(w) / static_cast<float>(h));
    }
    return half;
}

// Places an element from the parent's bottom left corner. The pivot is the middle of the left
// edge, so `pos.x` is where the element begins and `pos.y` is the centre line of its row.
GameObject* Element(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* go = engine::CreateUIObject(parent->world(), name, parent);
    go->GetComponent<engine::RectTransform>()->SetFixed({0, 0}, pos, size, {0, 0.5f});
    return go;
}

engine::Text* Label(GameObject* parent, const std::string& text, float size, Color color,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    GameObject* go = engine::CreateUIObject(parent->world(), "Text", parent);
    go->GetComponent<engine::RectTransform>()->SetStretch(10, 0, 10, 0);
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->wrap = false;
    return t;
}

// The image is both the drawn background and the button's target graphic, so its starting colour
// is the same as the button's normal one.
engine::Button* Button(GameObject* parent, const std::string& name, const std::string& text,
                       Vec2 pos, float width) {
    GameObject* go = Element(parent, name, pos, {width, 80});
    auto* img = go->AddComponent<engine::Image>();
    img->color = ButtonColor;
    img->cornerRadius = 16;
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = img;
    b->normalColor = ButtonColor;
    b->pressedColor = Color::Lerp(ButtonColor, {0, 0, 0, 1}, 0.25f);
    Label(go, text, 32, TextColor)->bold = true;
    return b;
}

engine::InputField* Field(GameObject* parent, const std::string& name, Vec2 pos, float width) {
    GameObject* go = Element(parent, name, pos, {width, 80});
    auto* img = go->AddComponent<engine::Image>();
    img->color = FieldColor;
    img->cornerRadius = 10;
    auto* field = go->AddComponent<engine::InputField>();
    field->targetGraphic = img;
    field->normalColor = FieldColor;
    field->characterLimit = 12;
    field->textComponent = Label(go, "", 34, Color::RGBA8(20, 24, 36));
    return field;
}

engine::Dropdown* Dropdown(GameObject* parent, const std::string& name, Vec2 pos, float width) {
    GameObject* go = Element(parent, name, pos, {width, 80});
    auto* img = go->AddComponent<engine::Image>();
    img->color = ButtonColor;
    img->cornerRadius = 10;
    auto* d = go->AddComponent<engine::Dropdown>();
    d->targetGraphic = img;
    d->normalColor = ButtonColor;
    d->itemHeight = 60;
    d->captionText = Label(go, "", 32, TextColor);
    return d;
}

// One entry per type and owner the look configuration draws, in its order.
void BuildPalette(engine::World& world, GameObject* root, GameEditorManager& manager) {
    // Runs on across both loops, so the grid fills without a gap between one building type and the
    // next.
    int index = 0;
    for (const auto& building : ActorConfig::Instance().actorBuildingDatas) {
        for (const auto& look : building.actorBuildingSpriteDatas) {
            GameObject* go =
                world.CreateGameObject(std::string("Palette ") + ActorTypeName(building.type) +
                                           " " + ActorGroupTypeName(look.groupType),
                                       root, false);
            // Entry 13 lands in row 1, column 3: x = (3 - 4.5) * 0.95 = -1.425 and y = -5.95 - 0.9
            // = -6.85. Subtracting 4.5 centres the ten columns on x = 0.
            const int row = index / PaletteColumns, column = index % PaletteColumns;
            const float x =
                (static_cast<float>(column) - (PaletteColumns - 1) / 2.f) * PaletteColumnStep;
            go->transform().SetPosition(
                {x, PaletteTop - PaletteRowStep * static_cast<float>(row), 0});
            go->transform().SetLocalScale({PaletteScale, PaletteScale, 1});
            GameActorEditor* entry = GameActorEditor::Build(*go, building.type, look.groupType);
            // Set while the object is still inactive, so the entry is already marked as a palette
            // model when it is switched on.
            entry->editorState = ActorEditorState::Model;
            manager.editorActors.push_back(entry);
            go->SetActive(true);
            ++index;
        }
    }
}

// Lays the backdrop in three layers, all below the actors' own sorting orders: ground at -100,
// tray at -95, frame at -90.
void BuildMap(engine::World& world, const Vec2 half) {
    GameObject* ground = world.CreateGameObject("LevelPlane");
    auto* look = ground->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("battlefield");
    look->SetSize({half.x * 2, half.y * 2});
    look->SetSortingOrder(-100);
    // Inside this frame an actor passes the level tool's placement rule.
    GameObject* frame = world.CreateGameObject("Frame");
    auto* line = frame->AddComponent<engine::LineRenderer>();
    const float x = half.x - ScreenMargin, y = half.y - ScreenMargin;
    // The first corner is repeated at the end to close the rectangle.
    line->SetPositions({{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}, {-x, -y, 0}});
    line->SetWidths(0.03f, 0.03f);
    line->SetColors(Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.45f});
    line->SetSortingOrder(-90);
    // The palette's tray.
    GameObject* tray = world.CreateGameObject("PaletteTray");
    auto* trayLook = tray->AddComponent<engine::SpriteRenderer>();
    trayLook->SetSprite("");
    trayLook->SetColor(Color::RGBA8(30, 36, 44));
    // Three rows of ten hold 30 entries; a longer palette would run out below the tray, as this
    // count is not taken from the configuration.
    const float rows = 3;
    // The width is the camera's full view on a 9:16 screen, 10 * 0.5625 * 2 = 11.25. The height is
    // 0.9 * 3 + 0.1 = 2.8.
    trayLook->SetSize({CameraSize * 1080.f / 1920.f * 2, PaletteRowStep * rows + 0.1f});
    // Centred on the middle row at -6.85, so the tray reaches from -8.25 to -5.45 and covers all
    // three rows.
    tray->transform().SetPosition({0, PaletteTop - PaletteRowStep * (rows - 1) / 2.f, 0});
    trayLook->SetSortingOrder(-95);
}

// Wires the line's renderer, its materials and the test component together. The object is created
// inactive and is not switched on here.
LineTest* BuildLineTest(engine::World& world, engine::Camera* camera) {
    GameObject* go = world.CreateGameObject("LineTest", nullptr, false);
    auto* renderer = go->AddComponent<engine::LineRenderer>();
    renderer->SetSortingOrder(2);
    auto* render = go->AddComponent<LineRender>();
    render->lineRenderer = renderer;
    render->lineMaterialDatas = {{LineMaterialType::Invalid, "line_invalid"},
                                 {LineMaterialType::Player, "line_player"}};
    auto* test = go->AddComponent<LineTest>();
    test->lineRender = render;
    test->gameCamera = camera;
    // Comes after the renderer and the material table are set, since this call picks from them.
    render->SetMaterial(LineMaterialType::Player);
    return test;
}

// Creates the canvas inactive and returns it that way: the caller still has to set lineTest and
// playLevel before switching it on. Rows are laid out by hand on a 1080 by 600 panel, with `y` as
// the centre of the current row.
GameEditorUI* BuildPanel(engine::World& world, const EditorSetup& setup) {
    GameObject* canvasObj = engine::CreateUIObject(world, "EditorUI", nullptr, false);
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 10;
    GameObject* panel = engine::CreateUIObject(world, "Panel", canvasObj);
    // Anchor and pivot are both the middle of the bottom edge, so the panel stays at the foot of
    // the screen.
    panel->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0}, {0, 0}, {1080, 600},
                                                           {0.5f, 0});
    panel->AddComponent<engine::Image>()->color = PanelColor;
    auto* ui = canvasObj->AddComponent<GameEditorUI>();
    ui->levelsDir = setup.levelsDir;
    ui->checkLevel = setup.checkLevel;

    // Elements are 80 high, so this row spans 505 to 585 and stays inside the panel's 600.
    float y = 545;
    Label(Element(panel, "LevelLabel", {30, y}, {120, 80}), "Level", 32, TextColor);
    ui->inputLevel = Field(panel, "InputLevel", {150, y}, 140);
    ui->inputLevel->SetText("1");
    ui->btnLoad = Button(panel, "BtnLoad", "Load", {305, y}, 130);
    ui->btnLast = Button(panel, "BtnLast", "Prev", {450, y}, 120);
    ui->btnNext = Button(panel, "BtnNext", "Next", {585, y}, 120);
    ui->btnClear = Button(panel, "BtnClear", "Clear", {720, y}, 130);
    // Ends at 865 + 185 = 1050, which leaves the same margin of 30 on the right as on the left.
    // Changing one width in a row means shifting the buttons after it.
    ui->btnSave = Button(panel, "BtnSave", "Save", {865, y}, 185);

    y = 450;
    ui->textItemName = Label(Element(panel, "ItemName", {30, y}, {560, 80}), "", 32, TextColor,
                             engine::TextAnchor::MiddleLeft);
    ui->textItemID = Label(Element(panel, "ItemID", {600, y}, {200, 80}), "", 32, TextColor,
                           engine::TextAnchor::MiddleLeft);
    ui->btnSnap = Button(panel, "BtnSnap", "Snap: on", {815, y}, 235);

    // Skips the row at 355, which is filled at the end of the function.
    y = 260;
    ui->btnChange = Button(panel, "BtnChange", "Change", {30, y}, 155);
    ui->btnDeleteItem = Button(panel, "BtnDelete", "Delete", {197, y}, 155);
    ui->btnMirror = Button(panel, "BtnMirror", "Mirror", {364, y}, 155);
    ui->btnPoint = Button(panel, "BtnPoint", "Point", {531, y}, 155);
    ui->btnUndo = Button(panel, "BtnUndo", "Undo", {698, y}, 170);
    ui->btnRedo = Button(panel, "BtnRedo", "Redo", {880, y}, 170);

    y = 165;
    ui->btnPlay = Button(panel, "BtnPlay", "Play", {30, y}, 250);
    ui->btnLineTest = Button(panel, "BtnLineTest", "Line test", {295, y}, 250);
    ui->textStatus = Label(Element(panel, "Status", {30, 65}, {1020, 110}), "", 28, TextColor,
                           engine::TextAnchor::UpperLeft);
    // Label turns wrapping off; status messages may need several lines, so it is turned on again
    // here.
    ui->textStatus->wrap = true;

    // Last, so that an opened list lies over the rows below it.
    y = 355;
    ui->dropdownGroup = Dropdown(panel, "DropdownGroup", {30, y}, 230);
    ui->dropdownAI = Dropdown(panel, "DropdownAI", {272, y}, 200);
    Label(Element(panel, "PowerLabel", {480, y}, {120, 80}), "Power", 30, TextColor);
    ui->inputPower = Field(panel, "InputPower", {600, y}, 130);
    Label(Element(panel, "WaitLabel", {740, y}, {110, 80}), "Wait", 30, TextColor);
    ui->inputAIBeginWaitTime = Field(panel, "InputWait", {850, y}, 200);
    return ui;
}

// Runs each time the scene is loaded. The order matters: the manager needs its camera and roots
// before the palette is added, the panel's callback needs the manager, and restoring or loading a
// level needs all of them.
void BuildEditorScene(engine::World& world, const EditorSetup& setup) {
    GameObject* cam = world.CreateGameObject("EditorCamera", nullptr, false);
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(CameraSize);
    camera->SetBackgroundColor(Color::RGBA8(26, 30, 36));
    cam->transform().SetPosition({0, CameraY, 0});
    cam->SetActive(true);

    BuildMap(world, VisibleHalfSize());
    GameObject* managerObj = world.CreateGameObject("GameEditorManager", nullptr, false);
    auto* manager = managerObj->AddComponent<GameEditorManager>();
    manager->gameCamera = camera;
    manager->paletteRoot = world.CreateGameObject("Palette");
    manager->actorInstanceRoot = world.CreateGameObject("ActorInstanceRoot");
    BuildPalette(world, manager->paletteRoot, *manager);
    // Switched on after the palette is complete, so the manager starts with its full list of
    // entries.
    managerObj->SetActive(true);

    GameEditorUI* ui = BuildPanel(world, setup);
    ui->lineTest = BuildLineTest(world, camera);
    // Holds plain pointers to the manager and panel. Both belong to this scene, as does the panel
    // that keeps the callback, and a new load makes a new callback.
    ui->playLevel = [manager, ui](int levelID, const std::string& text) {
        EditorPlayTest::Begin(*manager, *ui, levelID, text);
    };
    ui->gameObject().SetActive(true);
    auto* kept = world.FindObjectOfType<EditorPlayTest>(true);
    // A level kept from a play-test takes precedence over startLevel. When nothing is waiting,
    // RestoreInto returns false and the normal start goes on.
    if (kept && kept->RestoreInto(*manager, *ui)) return;
    if (setup.startLevel > 0) ui->LoadLevelNumber(setup.startLevel);
}

}  // namespace

void RegisterEditorScene(engine::World& world, EditorSetup setup) {
    // The setup is captured by value, because the scene may be built long after this call has
    // returned, and again after each play-test.
    world.RegisterScene(EditorSceneName, [setup](engine::World& w) { BuildEditorScene(w, setup); });
}

void EditorPlayTest::Begin(GameEditorManager& manager, GameEditorUI& ui, int levelID,
                           const std::string& text) {
    auto& eng = engine::Engine::Get();
    // Tested before anything is taken from the manager, so a refusal leaves the level and its undo
    // history where they were.
    if (!eng.world().HasScene("Game")) {
        ui.Say("Not played: the game's battle is not part of this program");
        return;
    }
    // The object from an earlier play-test is used again, which keeps it to one keeper and one
    // back button.
    EditorPlayTest* self = eng.world().FindObjectOfType<EditorPlayTest>(true);
    if (!self) {
        GameObject* root = eng.world().CreateGameObject("EditorPlayTest");
        // Without this the keeper would go with the editor scene, and the level and history with
        // it.
        root->DontDestroyOnLoad();
        self = root->AddComponent<EditorPlayTest>();
        GameObject* canvasObj = engine::CreateUIObject(eng.world(), "BackCanvas", root, false);
        canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 1500;
        engine::Button* back = Button(canvasObj, "BtnBackToEditor", "Editor", {20, 1700}, 200);
        // The button sits under the same root as the component, so the captured pointer is good
        // for as long as the button exists.
        back->onClick.Add([self] { self->Back(); });
        self->backPanel = canvasObj;
    }
    // All the editor's state is collected here, before LoadScene replaces the scene that the
    // manager and the panel live in.
    self->level = manager.Snapshot();
    self->history = manager.TakeHistory();
    self->levelInput = ui.inputLevel ? ui.inputLevel->text() : std::string();
    self->snapToGrid = manager.snapToGrid;
    self->waiting = true;
    // The battle reads the level from memory: a play-test writes no file.
    eng.resources().SetOverride("Level/" + std::to_string(LevelLoader::FixLevelID(levelID)), text);
    // The battle's current level gets the number as passed in, while the override above is filed
    // under the number FixLevelID makes of it.
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(levelID);
    Tessel::Log::InfoFormat("Editor play-tests level {0}", levelID);
    self->backPanel->SetActive(true);
    eng.world().LoadScene("Game");
}

// Leaves `waiting` set: that is how the rebuilt editor knows there is a level to take back.
void EditorPlayTest::Back() {
    if (backPanel) backPanel->SetActive(false);
    engine::Engine::Get().world().LoadScene(EditorSceneName);
}

bool EditorPlayTest::RestoreInto(GameEditorManager& manager, GameEditorUI& ui) {
    if (!waiting) return false;
    // Cleared at once, so a later load of the editor scene does not restore the same level again.
    waiting = false;
    if (backPanel) backPanel->SetActive(false);
    // Goes through the panel's own handler, and just when the new manager's setting differs from
    // the kept one.
    if (manager.snapToGrid != snapToGrid) ui.OnSnap();
    manager.Restore(level);
    manager.SetHistory(std::move(history));
    // A moved-from history is in an unspecified state; this makes it plainly empty.
    history = {};
    if (ui.inputLevel) ui.inputLevel->SetText(levelInput);
    ui.Say("Back from the play-test");
    return true;
}

// Escape does the same as the button. Back hides the panel, so the test for a visible panel also
// stops a second press from loading the scene twice.
void EditorPlayTest::Update() {
    if (waiting && backPanel && backPanel->activeSelf() &&
        engine::Engine::Get().input().GetKeyDown(static_cast<int>(engine::KeyCode::Escape)))
        Back();
}
