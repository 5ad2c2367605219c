/*
 * Builds the battle's screen furniture in code: one canvas with the ready screen and the battle
 * screen, and a second canvas above it for the guide's hand and hint. The builders only create
 * objects, lay them out and store pointers to them in the fields of the UI components, which do
 * the work at run time. Each canvas is created switched off and turned on as the last step, once
 * its tree and references are complete. Images that merely decorate have raycastTarget off, so
 * presses go through them to the button or battlefield beneath.
 */
#include "scenes/BattleHud.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/PropEntry.h"
#include "framework/Dialog.h"
#include "scenes/UiBuilders.h"
#include "screens/GameUIManager.h"
#include "screens/GuideHintUI.h"
#include "screens/SettingDialog.h"
#include "widgets/Fitters.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// A plate that takes the presses, with its icon on top.
engine::Button* ButtonOn(GameObject* go, const std::string& icon, Color color) {
    engine::Button* b = ui::Plate(go, color, 28);
    if (!icon.empty()) {
        // The icon takes 70% of the shorter side: 98 on the 140 settings button, 105 on a 150 prop
        // button. sizeDelta equals the real size only while the rect is anchored to a point, so a
        // stretched object must not be passed with an icon. An empty name leaves the plate bare
        // for the caller to fill, as the start and pause buttons do.
        const Vec2 size = go->GetComponent<engine::RectTransform>()->sizeDelta;
        ui::Icon(go, icon, {0, 0}, std::min(size.x, size.y) * 0.7f);
    }
    return b;
}

// Fills the whole canvas with a dimmed panel and puts the controllers on that same panel object,
// so switching the panel off takes them with it. It is returned switched on; BuildBattleHud turns
// it off before the canvas goes live.
GameReadyUI* BuildReady(engine::World& w, GameObject* canvas) {
    GameObject* panel = engine::CreateUIObject(w, "GameReadyPanel", canvas);
    panel->GetComponent<engine::RectTransform>()->SetStretch();
    auto* dim = panel->AddComponent<engine::Image>();
    dim->color = Color::RGBA8(10, 14, 24, 110);
    auto* ready = panel->AddComponent<GameReadyUI>();
    ready->gameReadyPanel = panel;
    panel->AddComponent<GameReadyAutoShowController>();
    GameObject* level = ui::Element(panel, "LevelText", {0.5f, 1}, {0, -110}, {700, 120});
    ready->levelText = ui::Label(level, "LEVEL 1", 96);
    ui::CoinBar(panel, panel, {0.5f, 1}, {0, -230}, 90, nullptr);
    // Below the lowest buildings, where a thumb rests.
    GameObject* start = ui::Element(panel, "StartButton", {0.5f, 0}, {0, 150}, {560, 170});
    ready->btnStartGame = ButtonOn(start, "", Color::RGBA8(255, 196, 46));
    ui::Tagged(ui::Label(start, "Tap to start", 64), "tap_to_start");
    GameObject* settings = ui::Element(panel, "SettingButton", {1, 1}, {-110, -110}, {140, 140});
    ready->btnSetting = ButtonOn(settings, "icon_settings", Color::RGBA8(80, 96, 130));
    ready->onSettingAction = [] {
        using Veyloft::Dialog::DialogManager;
        // The manager is looked up when the action runs, not when the screen is built, so the HUD
        // can be built before the dialogs are set up. Until then, or if the dialog can't be had,
        // the action does nothing.
        if (!DialogManager::IsInited()) return;
        if (auto* d = DialogManager::Instance()->GetDialog<SettingDialog>()) d->Show();
    };
    return ready;
}

// The frame is 457 by 46 and the row inside it 445 by 34, both centred, which leaves a border of 6
// on every side. The segments are laid out from the left in the order of the table below.
GameProgressUI* BuildStrengthBar(GameObject* parent) {
    // In the top row between the level label and the restart button, clear of the battlefield.
    GameObject* bar = ui::Element(parent, "StrengthBar", {0.5f, 1}, {-15, -62}, {457, 46});
    auto* frame = bar->AddComponent<engine::Image>();
    frame->color = Color::RGBA8(20, 24, 36, 200);
    frame->cornerRadius = 12;
    frame->raycastTarget = false;
    GameObject* row = ui::Element(bar, "Segments", {0.5f, 0.5f}, {0, 0}, {445, 34});
    auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
    layout->childAlignment = engine::TextAnchor::MiddleLeft;
    auto* progress = bar->AddComponent<GameProgressUI>();
    // Must stay equal to the width of the Segments row, or the full bar no longer matches its
    // frame.
    progress->progressWidthMax = 445;
    // A side needs an entry here to have a segment at all; the neutral owner has none.
    const std::pair<ActorGroupType, Color> sides[] = {
        {ActorGroupType::Player, Color::RGBA8(64, 140, 255)},
        {ActorGroupType::AI_A, Color::RGBA8(230, 70, 60)},
        {ActorGroupType::AI_B, Color::RGBA8(160, 90, 220)},
        {ActorGroupType::AI_C, Color::RGBA8(250, 150, 40)}};
    for (auto& [side, color] : sides) {
        // Starts with no width; its share of the bar is set later through itemRect. The height
        // matches the row's 34.
        GameObject* seg = ui::Element(row, std::string("Segment_") + ActorGroupTypeName(side),
                                      {0, 0.5f}, {0, 0}, {0, 34});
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

// `hintParent` holds the hint's text: the battle panel, so that the text can sit clear
// of the battlefield rather than over the buildings above the buttons.
void BuildPropButton(GameObject* panel, GameObject* hintParent, int propID, float x,
                     const char* icon) {
    GameObject* root =
        ui::Element(panel, "Prop" + std::to_string(propID), {0.5f, 0.5f}, {x, 0}, {150, 150});
    // Off while the entry is being filled in, so that its components don't come alive with half
    // their references missing. The last line of this method turns it on again; without that the
    // button would stay hidden even with the panel shown.
    root->SetActive(false);
    auto* entry = root->AddComponent<PropEntry>();
    entry->propID = propID;
    entry->propBtn = ButtonOn(root, icon, Color::RGBA8(60, 72, 104));
    // The count, price and advert badges share one spot at the top right corner, so only one of
    // them can be read at a time.
    auto badge = [&](const char* name, Vec2 pos, Color color) {
        GameObject* b = ui::Element(root, name, {1, 1}, pos, {76, 52});
        auto* img = b->AddComponent<engine::Image>();
        img->color = color;
        img->cornerRadius = 22;
        img->raycastTarget = false;
        return b;
    };
    entry->countObj = badge("Count", {-20, -10}, Color::RGBA8(46, 170, 90));
    entry->textCount = ui::Label(entry->countObj, "0", 40);
    entry->priceObj = badge("Price", {-20, -10}, Color::RGBA8(230, 170, 30));
    entry->textPrice = ui::Label(entry->priceObj, "0", 36);
    entry->adObj = badge("Video", {-20, -10}, Color::RGBA8(200, 60, 140));
    ui::Label(entry->adObj, "AD", 34);
    ui::Hopping(entry->adObj, 10);
    // Covers the whole button with the same corner radius as its plate. As it takes no presses, a
    // press on a locked prop still reaches propBtn.
    entry->lockObj = ui::Element(root, "Lock", {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* lock = entry->lockObj->AddComponent<engine::Image>();
    lock->color = Color::RGBA8(0, 0, 0, 150);
    lock->cornerRadius = 28;
    lock->raycastTarget = false;
    ui::Icon(entry->lockObj, "icon_lock", {0, 26}, 70);
    GameObject* lockLabel = ui::Element(entry->lockObj, "LockText", {0.5f, 0}, {0, 30}, {146, 56});
    entry->lockText = ui::Label(lockLabel, "", 22, Color::RGBA8(255, 230, 160));
    GameObject* cd = ui::Element(root, "CountDown", {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* cdui = cd->AddComponent<PropCountDownUI>();
    cdui->imgCountDown = cd->AddComponent<engine::Image>();
    cdui->imgCountDown->color = Color::RGBA8(0, 0, 0, 140);
    // Radial fill lets the shade sweep round the button as its fill amount changes, with the
    // number on top.
    cdui->imgCountDown->fillMethod = engine::FillMethod::Radial360;
    cdui->imgCountDown->raycastTarget = false;
    cdui->textCountDown = ui::Label(cd, "", 60);
    cd->SetActive(false);
    entry->countDownUI = cdui;
    // Below and right of the button, its finger on it: above the button it would hide
    // the power of the player's building, which stands right over the buttons.
    entry->guideHandObj = ui::Element(root, "GuideHand", {0.5f, 0.5f}, {44, -46}, {110, 110});
    auto* hand = entry->guideHandObj->AddComponent<engine::Image>();
    hand->sprite = "guide_hand";
    hand->raycastTarget = false;  // hints never take presses meant for the battlefield
    entry->guideHandObj->SetActive(false);
    // 105 is 150 * 0.7, the size ButtonOn gives the button's own icon, so this copy covers it
    // exactly when it sits at the centre.
    engine::Image* arrival = ui::Icon(root, icon, {0, 0}, 105);
    arrival->gameObject().SetName("Arrival");
    arrival->gameObject().SetActive(false);
    entry->arrivalObj = arrival->gameObject().GetComponent<engine::RectTransform>();
    // Under the top row, across the screen: the levels that unlock props keep their
    // buildings lower, and the player's own building stands right above the buttons.
    entry->desPanel =
        engine::CreateUIObject(panel->world(), "Describe" + std::to_string(propID), hintParent);
    auto* desRect = entry->desPanel->GetComponent<engine::RectTransform>();
    // Anchored to both top corners, so sizeDelta.x is relative to the parent's width: -72 leaves a
    // margin of 36 on each side. With the pivot at the top, the panel reaches from 132 to 282
    // below the parent's top edge.
    desRect->anchorMin = {0, 1};
    desRect->anchorMax = {1, 1};
    desRect->pivot = {0.5f, 1};
    desRect->anchoredPosition = {0, -132};
    desRect->sizeDelta = {-72, 150};
    auto* des = entry->desPanel->AddComponent<engine::Image>();
    des->color = Color::RGBA8(20, 24, 36, 220);
    des->cornerRadius = 28;
    des->raycastTarget = false;
    ui::Icon(entry->desPanel, icon, {80, 0}, 104, {0, 0.5f});
    engine::Text* desText = ui::Label(entry->desPanel, "", 40);
    // The icon is centred 80 from the left edge and 104 wide, so it ends at 132; starting the text
    // at 150 leaves a gap of 18. Change the two together.
    desText->gameObject().GetComponent<engine::RectTransform>()->SetStretch(150, 10, 30, 10);
    desText->alignment = engine::TextAnchor::MiddleLeft;
    ui::Tagged(desText, "");  // the tag is the prop's, from the catalogue
    ui::PopsIn(entry->desPanel, 0.85f);
    // The hint is a child of hintParent, not of the button, so hiding the button or the prop panel
    // does not hide it; it has to be switched off by itself.
    entry->desPanel->SetActive(false);
    root->SetActive(true);
}

// Creates its panel switched off and leaves it so; showing it is left to the code that runs the
// HUD.
GameUI* BuildBattle(engine::World& w, GameObject* canvas) {
    GameObject* panel = engine::CreateUIObject(w, "GameUIPanel", canvas, false);
    panel->GetComponent<engine::RectTransform>()->SetStretch();
    auto* game = panel->AddComponent<GameUI>();
    game->gameUIPanel = panel;
    GameObject* level = ui::Element(panel, "LevelText", {0, 1}, {26, -22}, {264, 80}, {0, 1});
    game->levelText = ui::Label(level, "LEVEL 1", 46);
    game->levelText->alignment = engine::TextAnchor::MiddleLeft;
    GameObject* restart = ui::Element(panel, "RestartButton", {1, 1}, {-70, -64}, {100, 100});
    game->btnRestart = ButtonOn(restart, "icon_restart", Color::RGBA8(80, 96, 130));
    GameObject* pause = ui::Element(panel, "PauseButton", {1, 1}, {-180, -64}, {100, 100});
    game->btnPause = ButtonOn(pause, "", Color::RGBA8(80, 96, 130));
    // Bars 16 wide at 14 either side of the centre leave a gap of 12 between them.
    for (float x : {-14.f, 14.f}) {  // the two bars of a pause sign
        auto* stripe = ui::Element(pause, "Bar", {0.5f, 0.5f}, {x, 0}, {16, 50})
                           ->AddComponent<engine::Image>();
        stripe->color = Color::RGBA8(235, 240, 250);
        stripe->cornerRadius = 5;
        stripe->raycastTarget = false;
    }
    BuildStrengthBar(panel);
    // Under the level label, clear of the battlefield's presses: it takes none.
    ui::CoinBar(panel, panel, {0, 1}, {26 + 95, -112}, 56, nullptr);
    // Below the lowest buildings of every level, above the banner advert's strip.
    GameObject* props = ui::Element(panel, "PropPanel", {0.5f, 0}, {0, 185}, {640, 170});
    props->AddComponent<SideColumnInLandscape>();
    props->AddComponent<KeepAboveBanner>();
    // Buttons 150 wide at steps of 200 leave gaps of 50 and span 550 of the panel's 640. The id
    // also names the button and its hint, so it must differ for each prop.
    BuildPropButton(props, panel, 101, -200, "icon_prop_bomb");
    BuildPropButton(props, panel, 102, 0, "icon_prop_intensify");
    BuildPropButton(props, panel, 103, 200, "icon_prop_frozen");
    game->propPanel = props;
    return game;
}

}  // namespace

// Both screens are children of one canvas, and the manager on it holds a pointer to each. Its
// sorting order of 10 keeps it under the guide canvas, which uses 20.
GameUIManager* BuildBattleHud(engine::World& w) {
    GameObject* canvasObj = engine::CreateUIObject(w, "BattleHud", nullptr, false);
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 10;
    FitCanvasToScreen(*canvas, PhoneMatch);
    auto* manager = canvasObj->AddComponent<GameUIManager>();
    manager->gameReadyUI = BuildReady(w, canvasObj);
    manager->gameReadyUI->gameObject().SetActive(false);
    manager->gameUI = BuildBattle(w, canvasObj);
    canvasObj->SetActive(true);
    return manager;
}

// Returns the canvas, hand, hint panel and hint text for the caller to drive. The canvas is on,
// but the hand and the panel start off and are shown separately.
GuideOverlay BuildGuideOverlay(engine::World& w) {
    GuideOverlay o;
    GameObject* canvasObj = engine::CreateUIObject(w, "GuideCanvas", nullptr, false);
    o.canvas = canvasObj->AddComponent<engine::Canvas>();
    o.canvas->sortingOrder = 20;  // over the battle screen, under every dialog
    FitCanvasToScreen(*o.canvas, PhoneMatch);
    // The fingertip of the art is the hand's pivot, so it points at the building itself.
    GameObject* hand =
        ui::Element(canvasObj, "GuideHand", {0, 0}, {0, 0}, {170, 170}, {0.43f, 0.9f});
    auto* look = hand->AddComponent<engine::Image>();
    look->sprite = "guide_hand";
    look->raycastTarget = false;  // hints never take presses meant for the battlefield
    hand->SetActive(false);
    // Anchored to the canvas's bottom left corner, so the hand's anchored position is measured
    // from there. The hint component below needs this rect, so the hand is built first.
    o.hand = hand->GetComponent<engine::RectTransform>();
    GameObject* panel =
        ui::Element(canvasObj, "GuideHint", {0.5f, 1}, {0, -150}, {980, 180}, {0.5f, 1});
    auto* bubble = panel->AddComponent<engine::Image>();
    bubble->color = Color::RGBA8(20, 24, 36, 215);
    bubble->cornerRadius = 40;
    bubble->raycastTarget = false;
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    // Covers everything inside the bubble, its text included, whatever the raycast setting of each
    // child.
    group->blocksRaycasts = false;
    o.hint = ui::Label(panel, "", 44);
    o.hint->gameObject().GetComponent<engine::RectTransform>()->SetStretch(40, 14, 40, 14);
    auto* place = panel->AddComponent<GuideHintUI>();
    place->panel = panel->GetComponent<engine::RectTransform>();
    place->hand = o.hand;
    place->group = group;
    panel->SetActive(false);
    o.hintPanel = panel;
    canvasObj->SetActive(true);
    return o;
}
