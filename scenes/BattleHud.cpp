#include "scenes/BattleHud.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/PropEntry.h"
#include "framework/LocalizedText.h"
#include "screens/GameUIManager.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

GameObject* Ui(engine::World& w, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
               Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* go = engine::CreateUIObject(w, name, parent);
    go->GetComponent<engine::RectTransform>()->SetFixed(anchor, pos, size, pivot);
    return go;
}

engine::Text* Label(engine::World& w, GameObject* parent, const std::string& text, float size, Color color = {1, 1, 1, 1}) {
    GameObject* go = engine::CreateUIObject(w, "Text", parent);
    go->GetComponent<engine::RectTransform>()->SetStretch();
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    return t;
}

// A rounded plate in `color` that takes the presses, with its icon on top.
engine::Button* ButtonOn(GameObject* go, const std::string& icon, Color color, float iconShare = 0.7f) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = 28;
    if (!icon.empty()) {
        GameObject* iconObj = engine::CreateUIObject(go->world(), "Icon", go);
        auto* rt = iconObj->GetComponent<engine::RectTransform>();
        const Vec2 size = go->GetComponent<engine::RectTransform>()->sizeDelta;
        const float side = std::min(size.x, size.y) * iconShare;
        rt->SetFixed({0.5f, 0.5f}, {0, 0}, {side, side});
        auto* look = iconObj->AddComponent<engine::Image>();
        look->sprite = icon;
        look->raycastTarget = false;
    }
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = img;
    b->normalColor = color;
    b->pressedColor = Color::Lerp(color, {0, 0, 0, 1}, 0.2f);
    return b;
}

GameReadyUI* BuildReady(engine::World& w, GameObject* canvas) {
    GameObject* panel = engine::CreateUIObject(w, "GameReadyPanel", canvas);
    panel->GetComponent<engine::RectTransform>()->SetStretch();
    auto* dim = panel->AddComponent<engine::Image>();
    dim->color = Color::RGBA8(10, 14, 24, 110);
    auto* ready = panel->AddComponent<GameReadyUI>();
    ready->gameReadyPanel = panel;
    GameObject* level = Ui(w, "LevelText", panel, {0.5f, 1}, {0, -110}, {700, 120});
    ready->levelText = Label(w, level, "LEVEL 1", 96);
    // Below the lowest buildings, where a thumb rests.
    GameObject* start = Ui(w, "StartButton", panel, {0.5f, 0}, {0, 150}, {560, 170});
    ready->btnStartGame = ButtonOn(start, "", Color::RGBA8(255, 196, 46));
    Label(w, start, "Tap to start", 64)->gameObject().AddComponent<LocalizedText>("tap_to_start");
    GameObject* settings = Ui(w, "SettingButton", panel, {1, 1}, {-110, -110}, {140, 140});
    ready->btnSetting = ButtonOn(settings, "icon_settings", Color::RGBA8(80, 96, 130));
    // Hidden until the settings dialog exists (it comes with the audio switches): a
    // button that does nothing would only puzzle the player.
    settings->SetActive(false);
    return ready;
}

GameProgressUI* BuildStrengthBar(engine::World& w, GameObject* parent) {
    // In the top row between the level label and the restart button, clear of the battlefield.
    GameObject* bar = Ui(w, "StrengthBar", parent, {0.5f, 1}, {40, -62}, {567, 46});
    auto* frame = bar->AddComponent<engine::Image>();
    frame->color = Color::RGBA8(20, 24, 36, 200);
    frame->cornerRadius = 12;
    frame->raycastTarget = false;
    GameObject* row = Ui(w, "Segments", bar, {0.5f, 0.5f}, {0, 0}, {555, 34});
    auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
    layout->childAlignment = engine::TextAnchor::MiddleLeft;
    auto* progress = bar->AddComponent<GameProgressUI>();
    const std::pair<ActorGroupType, Color> sides[] = {{ActorGroupType::Player, Color::RGBA8(64, 140, 255)},
                                                      {ActorGroupType::AI_A, Color::RGBA8(230, 70, 60)},
                                                      {ActorGroupType::AI_B, Color::RGBA8(160, 90, 220)},
                                                      {ActorGroupType::AI_C, Color::RGBA8(250, 150, 40)}};
    for (auto& [side, color] : sides) {
        GameObject* seg = Ui(w, std::string("Segment_") + ActorGroupTypeName(side), row, {0, 0.5f}, {0, 0}, {0, 34});
        auto* img = seg->AddComponent<engine::Image>();
        img->color = color;
        img->raycastTarget = false;
        auto* item = seg->AddComponent<GameProgressItem>();
        item->actorGroupType = side;
        item->itemRect = seg->GetComponent<engine::RectTransform>();
        progress->allProgressItem.push_back(item);
    }
    return progress;
}

void BuildPropButton(engine::World& w, GameObject* panel, int propID, float x, const char* icon) {
    GameObject* root = Ui(w, "Prop" + std::to_string(propID), panel, {0.5f, 0.5f}, {x, 0}, {150, 150});
    root->SetActive(false);
    auto* entry = root->AddComponent<PropEntry>();
    entry->propID = propID;
    entry->propBtn = ButtonOn(root, icon, Color::RGBA8(60, 72, 104));
    auto badge = [&](const char* name, Vec2 pos, Color color) {
        GameObject* b = Ui(w, name, root, {1, 1}, pos, {76, 52});
        auto* img = b->AddComponent<engine::Image>();
        img->color = color;
        img->cornerRadius = 22;
        img->raycastTarget = false;
        return b;
    };
    entry->countObj = badge("Count", {-20, -10}, Color::RGBA8(46, 170, 90));
    entry->textCount = Label(w, entry->countObj, "0", 40);
    entry->priceObj = badge("Price", {-20, -10}, Color::RGBA8(230, 170, 30));
    entry->textPrice = Label(w, entry->priceObj, "0", 36);
    entry->adObj = badge("Video", {-20, -10}, Color::RGBA8(200, 60, 140));
    Label(w, entry->adObj, "AD", 34);
    entry->lockObj = Ui(w, "Lock", root, {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* lock = entry->lockObj->AddComponent<engine::Image>();
    lock->color = Color::RGBA8(0, 0, 0, 150);
    lock->cornerRadius = 28;
    lock->raycastTarget = false;
    GameObject* lockIcon = Ui(w, "Icon", entry->lockObj, {0.5f, 0.5f}, {0, 0}, {84, 84});
    auto* lockLook = lockIcon->AddComponent<engine::Image>();
    lockLook->sprite = "icon_lock";
    lockLook->raycastTarget = false;
    GameObject* cd = Ui(w, "CountDown", root, {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* cdui = cd->AddComponent<PropCountDownUI>();
    cdui->imgCountDown = cd->AddComponent<engine::Image>();
    cdui->imgCountDown->color = Color::RGBA8(0, 0, 0, 140);
    cdui->imgCountDown->fillMethod = engine::FillMethod::Radial360;
    cdui->imgCountDown->raycastTarget = false;
    cdui->textCountDown = Label(w, cd, "", 60);
    cd->SetActive(false);
    entry->countDownUI = cdui;
    entry->guideHandObj = Ui(w, "GuideHand", root, {0.5f, 1}, {40, 60}, {120, 120});
    auto* hand = entry->guideHandObj->AddComponent<engine::Image>();
    hand->sprite = "guide_hand";
    hand->raycastTarget = false;  // hints never take presses meant for the battlefield
    entry->guideHandObj->SetActive(false);
    entry->desPanel = Ui(w, "Describe", root, {0.5f, 1}, {0, 200}, {520, 120});
    auto* des = entry->desPanel->AddComponent<engine::Image>();
    des->color = Color::RGBA8(20, 24, 36, 220);
    des->raycastTarget = false;
    Label(w, entry->desPanel, "", 36);
    entry->desPanel->SetActive(false);
    root->SetActive(true);
}

GameUI* BuildBattle(engine::World& w, GameObject* canvas) {
    GameObject* panel = engine::CreateUIObject(w, "GameUIPanel", canvas, false);
    panel->GetComponent<engine::RectTransform>()->SetStretch();
    auto* ui = panel->AddComponent<GameUI>();
    ui->gameUIPanel = panel;
    GameObject* level = Ui(w, "LevelText", panel, {0, 1}, {26, -22}, {264, 80}, {0, 1});
    ui->levelText = Label(w, level, "LEVEL 1", 46);
    ui->levelText->alignment = engine::TextAnchor::MiddleLeft;
    GameObject* restart = Ui(w, "RestartButton", panel, {1, 1}, {-70, -64}, {100, 100});
    ui->btnRestart = ButtonOn(restart, "icon_restart", Color::RGBA8(80, 96, 130));
    BuildStrengthBar(w, panel);
    // Below the lowest buildings of every level, above the banner advert's strip.
    GameObject* props = Ui(w, "PropPanel", panel, {0.5f, 0}, {0, 185}, {640, 170});
    BuildPropButton(w, props, 101, -200, "icon_prop_bomb");
    BuildPropButton(w, props, 102, 0, "icon_prop_intensify");
    BuildPropButton(w, props, 103, 200, "icon_prop_frozen");
    ui->propPanel = props;
    return ui;
}

}  // namespace

GameUIManager* BuildBattleHud(engine::World& w) {
    GameObject* canvasObj = engine::CreateUIObject(w, "BattleHud", nullptr, false);
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 10;
    auto* manager = canvasObj->AddComponent<GameUIManager>();
    manager->gameReadyUI = BuildReady(w, canvasObj);
    manager->gameReadyUI->gameObject().SetActive(false);
    manager->gameUI = BuildBattle(w, canvasObj);
    canvasObj->SetActive(true);
    return manager;
}
