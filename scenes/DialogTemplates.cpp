/*
 * Builds the game's dialogs in code and registers the builders as world templates, so that a
 * dialog can be made from its path. A dialog's builder adds the dialog component to the root, lays
 * out the canvas and controls through the shared helpers, and stores the buttons, labels and
 * panels in the component's fields. What the controls do is left to the dialog classes; the one
 * behaviour wired here is how the flying chest opens the chest dialog. Some child names are part
 * of the contract, because builders look up "Canvas" and "Title" again after the helpers have made
 * them.
 */
#include "scenes/DialogTemplates.h"

#include <string>

#include "BuildInfo.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/FlyChestAnimDialog.h"
#include "features/GoodsConfig.h"
#include "framework/Dialog.h"
#include "scenes/UiBuilders.h"
#include "screens/ADLoadingDialog.h"
#include "screens/FlyChestDialog.h"
#include "screens/LocalizationDialog.h"
#include "screens/PauseDialog.h"
#include "screens/RatingSystem.h"
#include "screens/ResultDialogs.h"
#include "screens/SettingDialog.h"
#include "services/ADHost.h"
#include "widgets/ButtonFeel.h"
#include "widgets/Fitters.h"
#include "widgets/TapAudio.h"
#include "widgets/ToggleButton.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// A rounded plate with its caption; `icon` (optional) sits left of the caption.
engine::Button* MakeButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                           const std::string& caption, Color color, const std::string& icon = {},
                           const std::string& tag = {}) {
    GameObject* go = ui::Element(parent, name, {0.5f, 0.5f}, pos, size);
    engine::Button* b = ui::Plate(go, color, 36);
    GameObject* captionObj = engine::CreateUIObject(go->world(), "Caption", go);
    // The icon's side is 56% of the button's height, and the caption starts 10 units after the
    // icon. On a 170 high button the side is 95.2, the icon spans 30 to 125.2 from the left edge,
    // and the caption's left inset is 135.2. Without an icon the caption is inset by 20 on both
    // sides and so stays centred.
    const float iconSide = icon.empty() ? 0.f : size.y * 0.56f;
    captionObj->GetComponent<engine::RectTransform>()->SetStretch(icon.empty() ? 20 : iconSide + 40,
                                                                  0, 20, 0);
    // One line that shrinks to fit: captions grow in other languages.
    engine::Text* text = ui::Label(captionObj, caption, size.y * 0.38f);
    text->wrap = false;
    // An untagged caption keeps the text passed in unless its dialog writes another, as the
    // YesNoDialog can through the label pointers it is given.
    if (!tag.empty()) ui::Tagged(text, tag);
    if (!icon.empty()) {
        engine::Image* look = ui::Icon(go, icon, {iconSide / 2 + 30, 0}, iconSide, {0, 0.5f});
        // The hop is 14% of the icon's side, about 13 units on a 170 high button, so it scales
        // with the button.
        if (icon == "icon_video")
            ui::Hopping(&look->gameObject(), iconSide * 0.14f);  // the video's gift
    }
    return b;
}

// A dialog's canvas with a dimming mask over everything, which the dialog fades.
GameObject* MaskedCanvas(GameObject& root, Veyloft::Dialog::Dialog& dialog, Color mask) {
    // The name matters: BuildWin and BuildFail find this canvas again with FindChild("Canvas") to
    // put their coin bar on it.
    GameObject* canvasObj = engine::CreateUIObject(root.world(), "Canvas", &root);
    FitCanvasToScreen(*canvasObj->AddComponent<engine::Canvas>(), PhoneMatch);
    // Made before the caller adds anything to the canvas, so the panel and its controls come after
    // the mask and lie above it.
    GameObject* maskObj = engine::CreateUIObject(root.world(), "Mask", canvasObj);
    maskObj->GetComponent<engine::RectTransform>()->SetStretch();
    auto* maskImage = maskObj->AddComponent<engine::Image>();
    maskImage->color = mask;
    // This entry is the dialog's handle on the mask. A mask left out of the list could not be
    // faded along with the others.
    dialog._allMask.push_back(maskImage);
    return canvasObj;
}

// A rounded panel in the dialogs' colour.
GameObject* Panel(GameObject* canvas, Vec2 pos, Vec2 size, float cornerRadius) {
    GameObject* panel = ui::Element(canvas, "Panel", {0.5f, 0.5f}, pos, size);
    auto* bg = panel->AddComponent<engine::Image>();
    bg->color = Color::RGBA8(38, 46, 72);
    bg->cornerRadius = cornerRadius;
    return panel;
}

// The common frame: a canvas, a dimming mask over everything, a panel with a title.
GameObject* Frame(GameObject& root, Veyloft::Dialog::Dialog& dialog, const std::string& title,
                  Color titleColor, const std::string& titleTag = {}) {
    // The panel sits 40 units above the middle of the screen. Builders place their controls
    // against its 880 x 980 size: from a centre anchor x runs from -440 to 440 and y from -490 to
    // 490, so changing the size here means checking the layouts below.
    GameObject* panel =
        Panel(MaskedCanvas(root, dialog, Color::RGBA8(0, 0, 0, 204)), {0, 40}, {880, 980}, 60);
    // BuildYesNo looks this object up by name. The title hangs from the panel's top edge and
    // covers 35 to 185 units below it, which content anchored to the top has to clear.
    GameObject* head = ui::Element(panel, "Title", {0.5f, 1}, {0, -110}, {760, 150});
    engine::Text* titleText = ui::Label(head, title, 104, titleColor);
    titleText->wrap = false;
    // Without a tag the title stays as given. The YesNoDialog relies on this because it gets the
    // title label to fill itself, and the rating dialog because its title carries the game's name.
    if (!titleTag.empty()) ui::Tagged(titleText, titleTag);
    // The animator lives on the root but is pointed at the panel alone, so the mask and a coin bar
    // on the same canvas are not part of what it is given to animate.
    auto* anim = root.AddComponent<Veyloft::Dialog::DialogAnimator>();
    anim->panel = panel->GetComponent<engine::RectTransform>();
    dialog._animator = anim;
    dialog._quickHide = true;
    return panel;
}

// The component goes on the root before Frame runs, because Frame writes the mask, the animator
// and the quick hide flag into it. The other builders that use Frame keep the same order.
void BuildWin(GameObject& root) {
    auto* d = root.AddComponent<WinDialog>();
    GameObject* panel = Frame(root, *d, "Victory!", Color::RGBA8(255, 214, 80), "victory");
    // Three stars straddle the panel's top edge at x = -180, 0 and 180. The middle one is larger,
    // 150 against 116, and sits 20 units higher than its neighbours.
    for (int i = -1; i <= 1; ++i) {
        ui::Icon(panel, "icon_star", {180.f * static_cast<float>(i), i == 0 ? 10.f : -10.f},
                 i == 0 ? 150.f : 116.f, {0.5f, 1});
    }
    // The row is kept in a variable because the coin bar at the end takes it as the place the
    // coins fly from.
    GameObject* coinRow = ui::Element(panel, "Coins", {0.5f, 0.5f}, {40, 90}, {500, 150});
    ui::Icon(coinRow, "icon_coin", {-20, 0}, 130, {0, 0.5f});
    d->textCoin = ui::Label(coinRow, "50", 110, Color::RGBA8(255, 230, 120));
    d->btnAD = MakeButton(panel, "TripleButton", {0, -150}, {600, 170}, "x3 Coins",
                          Color::RGBA8(230, 80, 150), "icon_video", "triple_coins");
    d->btnNextLevel = MakeButton(panel, "NextButton", {0, -360}, {520, 150}, "Next",
                                 Color::RGBA8(70, 190, 110), {}, "next");
    // Above the panel: the paid coins fly from the dialog's count into it.
    GameObject* canvas = root.FindChild("Canvas");
    ui::CoinBar(canvas, canvas, {0.5f, 1}, {0, -210}, 110, coinRow);
}

// Follows the win dialog's layout, with a hint in place of the coin row and a plain retry in place
// of the next level.
void BuildFail(GameObject& root) {
    auto* d = root.AddComponent<FailDialog>();
    GameObject* panel = Frame(root, *d, "Defeated", Color::RGBA8(255, 120, 110), "defeat");
    GameObject* hint = ui::Element(panel, "Hint", {0.5f, 0.5f}, {0, 110}, {760, 200});
    auto* text = ui::Label(hint, "Watch a video to retry with a production booster", 50);
    // The hint is a full sentence and may break into lines, unlike the button captions, which are
    // held to one.
    text->wrap = true;
    ui::Tagged(text, "fail_hint");
    d->btnAD = MakeButton(panel, "BoosterButton", {0, -130}, {640, 170}, "Retry + Boost",
                          Color::RGBA8(230, 80, 150), "icon_video", "retry_boost");
    d->btnRestart = MakeButton(panel, "RetryButton", {0, -350}, {520, 150}, "Retry",
                               Color::RGBA8(80, 140, 230), {}, "retry");
    GameObject* canvas = root.FindChild("Canvas");
    // This dialog has no coin row, so the bar is given no starting place for flying coins.
    ui::CoinBar(canvas, canvas, {0.5f, 1}, {0, -210}, 110, nullptr);
}

// A general question dialog: the title, body and both button captions are handed to the component
// so that its caller's words can replace them. None of them is tagged, so no fixed translation is
// tied to these labels.
void BuildYesNo(GameObject& root) {
    auto* d = root.AddComponent<Veyloft::Dialog::YesNoDialog>();
    GameObject* panel = Frame(root, *d, "", {1, 1, 1, 1});
    // Frame returns the panel and not the title's text, so the label is reached through the object
    // named "Title". Renaming that object in Frame would break this line.
    d->_titleText = panel->FindChild("Title")->GetComponentInChildren<engine::Text>(true);
    GameObject* body = ui::Element(panel, "Body", {0.5f, 0.5f}, {0, 80}, {760, 360});
    d->_text = ui::Label(body, "", 54);
    // The two buttons are 340 wide and centred at -190 and 190, which leaves a gap of 40 between
    // them and 80 to the panel's sides.
    d->_btnOk =
        MakeButton(panel, "OkButton", {-190, -330}, {340, 150}, "OK", Color::RGBA8(70, 190, 110));
    // MakeButton returns the button alone, so its caption is found among the button's children.
    // The same is done for the other button below.
    d->_okText = d->_btnOk->gameObject().GetComponentInChildren<engine::Text>(true);
    d->_btnNo =
        MakeButton(panel, "NoButton", {190, -330}, {340, 150}, "NO", Color::RGBA8(120, 130, 150));
    d->_noText = d->_btnNo->gameObject().GetComponentInChildren<engine::Text>(true);
}

// A small panel over a light mask: the cycling "loading" label and the bar.
void BuildAdLoading(GameObject& root) {
    // Built without Frame, as it has no title. It therefore gets no DialogAnimator and no quick
    // hide flag, and the panel's entrance comes from PopsIn instead.
    auto* d = root.AddComponent<ADLoadingDialog>();
    GameObject* panel =
        Panel(MaskedCanvas(root, *d, Color::RGBA8(0, 0, 0, 150)), {0, 0}, {760, 380}, 48);
    ui::PopsIn(panel, 0.7f);
    GameObject* label = ui::Element(panel, "LoadingText", {0.5f, 0.5f}, {0, 70}, {620, 110});
    // The text is read from the installed ADHost while the dialog is being built, so the host has
    // to be in place before this template is first used. RegisterGameContent installs it during
    // start-up.
    engine::Text* text = ui::Label(label, ADHost::Get().GetTextByTag("loading"), 64);
    // Left alignment keeps the start of the text in place while the cycling label changes its
    // length; centred text would shift from side to side.
    text->alignment = engine::TextAnchor::MiddleLeft;
    d->BindLabel(text);
    GameObject* track = ui::Element(panel, "ProgressBar", {0.5f, 0.5f}, {0, -70}, {600, 44});
    auto* trackImage = track->AddComponent<engine::Image>();
    trackImage->color = Color::RGBA8(18, 22, 36);
    trackImage->cornerRadius = 22;
    // The fill is 12 units smaller than the 600 x 44 track both ways, which leaves an even border
    // of 6. Both corner radii are half their own height, 22 and 16, so the ends are fully round.
    GameObject* fillObj = ui::Element(track, "Fill", {0.5f, 0.5f}, {0, 0}, {588, 32});
    auto* fill = fillObj->AddComponent<engine::Image>();
    fill->color = Color::RGBA8(255, 196, 46);
    fill->cornerRadius = 16;
    fill->fillMethod = engine::FillMethod::Horizontal;
    // The bar starts empty, and the progress bar component added to the track is given this image
    // as its fill.
    fill->fillAmount = 0;
    auto* bar = track->AddComponent<FilledProgressBar>();
    bar->fill = fill;
    d->progressBar = bar;
}

// The chest's flight across the top of the battle. Its button is the chest's body
// only, kept between the top row and the highest place any level puts a building,
// its lines or a swipe across them: the art may bob over the top row, the presses
// meant for the battlefield never land on it.
void BuildFlyChestAnim(GameObject& root) {
    auto* d = root.AddComponent<FlyChestAnimDialog>();
    GameObject* canvasObj = engine::CreateUIObject(root.world(), "Canvas", &root);
    FitCanvasToScreen(*canvasObj->AddComponent<engine::Canvas>(), PhoneMatch);
    // The flight's ends lie 110 units outside the left and right screen edges. The chest's art is
    // 176 wide, 88 to a side, so it is out of sight at both ends with 22 units to spare.
    d->beginPoint = ui::Element(canvasObj, "FlyBegin", {0, 1}, {-110, -180}, {10, 10})
                        ->GetComponent<engine::RectTransform>();
    d->endPoint = ui::Element(canvasObj, "FlyEnd", {1, 1}, {110, -180}, {10, 10})
                      ->GetComponent<engine::RectTransform>();
    GameObject* chest = ui::Element(canvasObj, "FlyChestButton", {0, 0}, {0, 0}, {150, 100});
    // The press area is a clear image of 150 x 100, smaller than the 176 art drawn over it. The
    // button's colours are set to the same clear colour, because a visible press tint would show
    // up as a box around the chest.
    auto* hit = chest->AddComponent<engine::Image>();
    hit->color = Color::RGBA8(0, 0, 0, 0);
    auto* button = chest->AddComponent<engine::Button>();
    button->targetGraphic = hit;
    button->normalColor = hit->color;
    button->pressedColor = hit->color;
    ui::Icon(chest, "fly_chest", {0, 6}, 176);
    GameObject* badge = ui::Element(chest, "Video", {1, 1}, {-8, -4}, {64, 64});
    ui::Icon(badge, "icon_video", {0, 0}, 64);
    // The video badge goes into a list of its own so that the dialog can switch it apart from the
    // chest.
    d->flyChestADObjs.push_back(badge);
    d->btnFlyChest = button;
    d->flyChestObj = chest->GetComponent<engine::RectTransform>();
}

// One reward of the opened chest: the goods' icon above its count.
GoodsRewardEntry* RewardEntry(GameObject* parent, const std::string& name, Vec2 pos) {
    GameObject* go = ui::Element(parent, name, {0.5f, 0.5f}, pos, {240, 250});
    auto* plate = go->AddComponent<engine::Image>();
    plate->color = Color::RGBA8(24, 30, 50);
    plate->cornerRadius = 36;
    // The plate is decoration and must not take presses.
    plate->raycastTarget = false;
    auto* entry = go->AddComponent<GoodsRewardEntry>();
    // The icon and count set here are starting looks; the entry keeps pointers to both so that
    // they can be changed to the actual reward.
    entry->_iconImage = ui::Icon(go, "icon_coin", {0, 30}, 140);
    GameObject* count = ui::Element(go, "Count", {0.5f, 0}, {0, 40}, {220, 70});
    entry->_textCoinNum = ui::Label(count, "0", 60, Color::RGBA8(255, 230, 120));
    return entry;
}

// One panel holds two views of the same size, the closed chest and the opened one, and the dialog
// gets both to swap them. The buttons are children of the closed view, so hiding that view takes
// them away as well.
void BuildFlyChest(GameObject& root) {
    auto* d = root.AddComponent<FlyChestDialog>();
    GameObject* panel = Frame(root, *d, "Bonus chest!", Color::RGBA8(255, 214, 80), "chest_title");
    GameObject* closed = ui::Element(panel, "ChestClosed", {0.5f, 0.5f}, {0, 0}, {880, 980});
    ui::Icon(closed, "icon_chest", {0, 150}, 380);
    // This hint and the video hint below share the same place and size, so they would overlap if
    // both were shown. They go into separate lists for that reason.
    GameObject* free = ui::Element(closed, "FreeHint", {0.5f, 0.5f}, {0, -110}, {760, 110});
    ui::Tagged(ui::Label(free, "Your first chest is free!", 52, Color::RGBA8(140, 230, 150)),
               "chest_free");
    GameObject* video = ui::Element(closed, "VideoHint", {0.5f, 0.5f}, {0, -110}, {760, 110});
    ui::Tagged(ui::Label(video, "Watch a short video to open it.", 48), "chest_video");
    d->btnOpenChest = MakeButton(closed, "OpenChestButton", {0, -250}, {520, 160}, "Open",
                                 Color::RGBA8(70, 190, 110), {}, "open");
    // A child of the open button, so it moves and hides with it. It must come after btnOpenChest
    // is set.
    GameObject* badge =
        ui::Element(&d->btnOpenChest->gameObject(), "Video", {1, 1}, {-6, -6}, {84, 84});
    ui::Icon(badge, "icon_video", {0, 0}, 84);
    d->btnClose = MakeButton(closed, "CloseChestButton", {0, -410}, {420, 120}, "Not now",
                             Color::RGBA8(110, 120, 140), {}, "not_now");
    // The video hint and the badge belong together: both tell the player that opening costs a
    // video, so they are switched as one list.
    d->flyChestADObjs = {video, badge};
    d->flyChestFreeObjs = {free};
    d->chestClosePanel = closed;
    GameObject* opened = ui::Element(panel, "ChestOpened", {0.5f, 0.5f}, {0, 0}, {880, 980});
    ui::Icon(opened, "icon_chest_open", {0, 130}, 400);
    GameObject* got = ui::Element(opened, "Got", {0.5f, 0.5f}, {0, -120}, {760, 90});
    ui::Tagged(ui::Label(got, "Here is your reward!", 52), "chest_reward");
    // Two entries 240 wide at -140 and 140 leave a gap of 40. The order here is the order in which
    // the dialog sees them.
    d->goodsRewardEntrys = {RewardEntry(opened, "Reward0", {-140, -320}),
                            RewardEntry(opened, "Reward1", {140, -320})};
    // The dialog starts on the closed chest. With both views active they would be drawn over each
    // other.
    opened->SetActive(false);
    d->chestOpenPanel = opened;
}

// A sliding switch's two looks: green with the knob right when on, grey with it left.
ToggleButton* Switch(GameObject* parent, Vec2 pos) {
    GameObject* go = ui::Element(parent, "Switch", {1, 0.5f}, pos, {200, 96});
    // One clear image over the whole switch takes the presses. The track and knob images below
    // turn their own raycasts off, so the button works the same whichever look is showing.
    auto* hit = go->AddComponent<engine::Image>();
    hit->color = Color::RGBA8(0, 0, 0, 0);
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = hit;
    button->normalColor = hit->color;
    button->pressedColor = Color::RGBA8(0, 0, 0, 60);
    auto* toggle = go->AddComponent<ToggleButton>();
    toggle->button = button;
    // Set for a switch that has to go both ways; the language entries, which are picks from a
    // list, leave it at its default.
    toggle->canCancel = true;
    go->AddComponent<ToggleTapAudio>();
    // Builds one complete look, track and knob. The knob is 80 wide and sits 52 from the middle,
    // so its outer side is at 92 of the track's 100, leaving 8 units there and the same 8 above
    // and below.
    auto look = [&](const char* name, Color track, float knobX) {
        GameObject* l = ui::Element(go, name, {0.5f, 0.5f}, {0, 0}, {200, 96});
        auto* img = l->AddComponent<engine::Image>();
        img->color = track;
        img->cornerRadius = 48;
        img->raycastTarget = false;
        GameObject* knob = ui::Element(l, "Knob", {0.5f, 0.5f}, {knobX, 0}, {80, 80});
        auto* k = knob->AddComponent<engine::Image>();
        k->color = Color::RGBA8(245, 245, 250);
        k->cornerRadius = 40;
        k->raycastTarget = false;
        return l;
    };
    toggle->onObj = look("On", Color::RGBA8(70, 190, 110), 52);
    toggle->offObj = look("Off", Color::RGBA8(90, 98, 120), -52);
    // Starts in the on look. One of the two has to be hidden, as they lie on the same spot.
    toggle->offObj->SetActive(false);
    return toggle;
}

// One row of the settings: the switch's name on the left, the switch on the right.
ToggleButton* SwitchRow(GameObject* panel, const std::string& name, float y,
                        const std::string& caption, const std::string& tag) {
    // The row is 720 wide: the label takes 0 to 460 and the switch 520 to 720, which leaves 60
    // between them for any caption that fits its box.
    GameObject* row = ui::Element(panel, name, {0.5f, 1}, {0, y}, {720, 110});
    GameObject* labelObj = ui::Element(row, "Label", {0, 0.5f}, {0, 0}, {460, 110}, {0, 0.5f});
    engine::Text* label = ui::Label(labelObj, caption, 60);
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->wrap = false;
    ui::Tagged(label, tag);
    return Switch(row, {-100, 0});
}

// A small round close button in the panel's top right corner.
engine::Button* CloseButton(GameObject* panel) {
    // A radius of half the side makes the plate a circle. Its centre is 56 in from both edges, so
    // the circle stays 8 units inside the panel.
    GameObject* go = ui::Element(panel, "CloseButton", {1, 1}, {-56, -56}, {96, 96});
    engine::Button* b = ui::Plate(go, Color::RGBA8(200, 70, 80), 48);
    ui::Label(go, "X", 52);
    return b;
}

void BuildSetting(GameObject& root) {
    auto* d = root.AddComponent<SettingDialog>();
    GameObject* panel = Frame(root, *d, "Settings", {1, 1, 1, 1}, "setting");
    d->_closeButton = CloseButton(panel);
    // The rows hang from the panel's top while the buttons below are placed from its centre, so
    // the two must be compared with care. The last row's centre is at 980 / 2 - 490 = 0 and its
    // lower side at -55; the first buttons reach up to -150 + 60 = -90, which leaves 35.
    d->_btnMusic = SwitchRow(panel, "MusicRow", -250, "Music", "music");
    d->_btnSound = SwitchRow(panel, "SoundRow", -370, "Sound", "sound");
    d->_btnVibrate = SwitchRow(panel, "VibrationRow", -490, "Vibration", "vibration");
    const Color blue = Color::RGBA8(80, 140, 230);
    d->_btnLanguage = MakeButton(panel, "LanguageButton", {-185, -150}, {340, 120}, "Language",
                                 blue, {}, "language");
    d->_btnEmail = MakeButton(panel, "EmailButton", {185, -150}, {340, 120}, "Email us", blue, {},
                              "email_tous");
    d->_btnSocial = MakeButton(panel, "SocialButton", {-185, -300}, {340, 120}, "Follow us",
                               Color::RGBA8(110, 120, 140), {}, "follow_us");
    d->_btnPrivacyPolicy = MakeButton(panel, "PrivacyButton", {185, -300}, {340, 120},
                                      "Privacy policy", Color::RGBA8(110, 120, 140), {}, "privacy");
}

// One language: its name on a plate, outlined in gold while picked.
void BuildLanguageButton(GameObject& root) {
    // The template's root is the button itself, with no canvas of its own, so it needs a
    // RectTransform to be laid out in the language list's grid.
    root.AddComponent<engine::RectTransform>();
    auto* entry = root.AddComponent<LocalizationLanguageButton>();
    auto* button = ui::Plate(&root, Color::RGBA8(60, 72, 104), 30);
    auto* toggle = root.AddComponent<ToggleButton>();
    toggle->button = button;
    GameObject* on = engine::CreateUIObject(root.world(), "On", &root);
    // Negative insets push the ring 8 units past the plate on all sides. Its radius is 36 against
    // the plate's 30, so the corners stay roughly parallel.
    on->GetComponent<engine::RectTransform>()->SetStretch(-8, -8, -8, -8);
    auto* ring = on->AddComponent<engine::Image>();
    ring->color = Color::RGBA8(255, 214, 80, 120);
    ring->cornerRadius = 36;
    ring->raycastTarget = false;
    on->SetActive(false);
    // There is no off look: the plate stays visible in both states and the ring is added on top
    // while the language is picked.
    toggle->onObj = on;
    entry->Toggle = toggle;
    entry->_languageName = ui::Label(&root, "English", 56);
    entry->_languageName->wrap = false;
    entry->_selectedColor = Color::RGBA8(255, 214, 80);
}

void BuildLocalization(GameObject& root) {
    auto* d = root.AddComponent<LocalizationDialog>();
    GameObject* panel = Frame(root, *d, "Language", {1, 1, 1, 1}, "language");
    d->_closeButton = CloseButton(panel);
    GameObject* list = ui::Element(panel, "Languages", {0.5f, 0.5f}, {0, 20}, {760, 560});
    auto* grid = list->AddComponent<engine::GridLayoutGroup>();
    // Two columns of 360 and a gap of 40 fill the list's 760 exactly. Three rows take 3 x 150 + 2
    // x 40 = 530 of its 560 height, so six languages fit; a fourth row would need 720.
    grid->cellSize = {360, 150};
    grid->cellSpacing = {40, 40};
    grid->constraintCount = 2;
    d->_languageParent = list;
    // Must match the path under which RegisterDialogTemplates registers BuildLanguageButton, as
    // the entries are made by this name.
    d->_languagePrefab = "Dialogs/LocalizationLanguageButton";
    d->_group = panel->AddComponent<ToggleGroup>();
    d->_btnSelected = MakeButton(panel, "ConfirmButton", {0, -380}, {440, 150}, "OK",
                                 Color::RGBA8(70, 190, 110), {}, "ok");
}

void BuildPause(GameObject& root) {
    auto* d = root.AddComponent<PauseDialog>();
    GameObject* panel = Frame(root, *d, "Pause", {1, 1, 1, 1}, "pause");
    d->_closeButton = CloseButton(panel);
    // The four buttons are stacked by hand with gaps of 25, 20 and 20, and the lowest ends at
    // -410, 80 above the panel's bottom. Another button would need the whole stack moved.
    d->_btnResume = MakeButton(panel, "ResumeButton", {0, 150}, {560, 150}, "Continue",
                               Color::RGBA8(70, 190, 110), {}, "continue");
    d->_btnRestart = MakeButton(panel, "PauseRestartButton", {0, -20}, {560, 140}, "Restart",
                                Color::RGBA8(80, 140, 230), {}, "restart");
    d->_btnSetting = MakeButton(panel, "PauseSettingButton", {0, -180}, {560, 140}, "Settings",
                                Color::RGBA8(80, 140, 230), {}, "setting");
    d->_btnQuit = MakeButton(panel, "QuitButton", {0, -340}, {560, 140}, "Quit",
                             Color::RGBA8(200, 70, 80), {}, "quit");
}

// Five stars in a row over a short ask; the fifth hops while it reminds.
void BuildRating(GameObject& root) {
    auto* d = root.AddComponent<RatingStarDialog>();
    // The title is joined at compile time, so LINEHOLDS_GAME_TITLE has to be a string literal.
    GameObject* panel = Frame(root, *d, "Rate " LINEHOLDS_GAME_TITLE, Color::RGBA8(255, 214, 80));
    d->_closeButton = CloseButton(panel);
    GameObject* ask = ui::Element(panel, "Ask", {0.5f, 0.5f}, {0, 190}, {760, 200});
    ui::Label(ask, "Enjoying the game? Tap the stars to tell us.", 52)->wrap = true;
    // The index counts from 1 and is also what the star reports itself as. Subtracting 3 centres
    // the row: stars 1 to 5 land at x = -300, -150, 0, 150 and 300, with gaps of 10 between the
    // 140 wide press areas.
    for (int i = 1; i <= 5; ++i) {
        GameObject* go = ui::Element(panel, "Star" + std::to_string(i), {0.5f, 0.5f},
                                     {150.f * static_cast<float>(i - 3), -10}, {140, 140});
        auto* hit = go->AddComponent<engine::Image>();
        hit->color = Color::RGBA8(0, 0, 0, 0);
        go->AddComponent<engine::Button>();
        auto* star = go->AddComponent<RatingClickableStar>();
        star->_starIndex = i;
        // The grey star is made first and the lit one goes on top at the same size, so showing the
        // lit one covers the grey one completely.
        engine::Image* off = ui::Icon(go, "icon_star", {0, 0}, 128);
        off->color = Color::RGBA8(70, 76, 96, 170);
        star->_starOffImg = &off->gameObject();
        star->_starOnImg = &ui::Icon(go, "icon_star", {0, 0}, 128)->gameObject();
        // The reminder is meant for the top score, so just the fifth star gets an animator and is
        // handed to the dialog as the last star. The other four leave _reminderAnimator as it was.
        if (i == 5) {
            auto* blink = go->AddComponent<engine::Animator>();
            blink->hopHeight = 28;
            blink->AddBool("IsBlink", engine::AnimatorMotion::Hop);
            star->_reminderAnimator = blink;
            d->_lastStar = star;
        }
    }
    d->_rateButton =
        MakeButton(panel, "RateButton", {0, -300}, {520, 150}, "Rate", Color::RGBA8(70, 190, 110));
}

}  // namespace

// The paths are the lookup keys, so renaming one means changing whoever asks for it.
// LocalizationLanguageButton is a list entry and not a dialog, but shares the prefix.
void RegisterDialogTemplates(engine::World& world) {
    world.RegisterTemplate("Dialogs/FlyChestAnimDialog", [](GameObject& root) {
        BuildFlyChestAnim(root);
        // Wired after the builder has run, since the component does not exist before that. Passing
        // the opening in as a callback keeps the flight itself from naming the chest dialog.
        root.GetComponent<FlyChestAnimDialog>()->openChestDialog =
            [](std::function<void()> onHide) {
                using Veyloft::Dialog::DialogManager;
                // There may be no dialog to show, either because the manager is not up or because
                // it returns none. Both cases end as null and take the branch below.
                FlyChestDialog* dialog =
                    DialogManager::IsInited()
                        ? DialogManager::Instance()->GetDialog<FlyChestDialog>()
                        : nullptr;
                if (dialog) {
                    dialog->Show(std::move(onHide));
                } else if (onHide) {
                    // Whoever opened the chest waits for onHide to carry on, so it is called at
                    // once when there is no dialog that could call it later. An empty callback is
                    // skipped.
                    onHide();
                }
            };
    });
    world.RegisterTemplate("Dialogs/FlyChestDialog", BuildFlyChest);
    world.RegisterTemplate("Dialogs/WinDialog", BuildWin);
    world.RegisterTemplate("Dialogs/FailDialog", BuildFail);
    world.RegisterTemplate("Dialogs/YesNoDialog", BuildYesNo);
    world.RegisterTemplate("Dialogs/ADLoadingDialog", BuildAdLoading);
    world.RegisterTemplate("Dialogs/SettingDialog", BuildSetting);
    world.RegisterTemplate("Dialogs/PauseDialog", BuildPause);
    world.RegisterTemplate("Dialogs/RatingStarDialog", BuildRating);
    world.RegisterTemplate("Dialogs/LocalizationDialog", BuildLocalization);
    world.RegisterTemplate("Dialogs/LocalizationLanguageButton", BuildLanguageButton);
}
