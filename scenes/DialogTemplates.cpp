#include "scenes/DialogTemplates.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "framework/Dialog.h"
#include "framework/LocalizedText.h"
#include "screens/ADLoadingDialog.h"
#include "screens/ResultDialogs.h"
#include "services/ADHost.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

GameObject* Ui(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = engine::CreateUIObject(parent->world(), name, parent);
    go->GetComponent<engine::RectTransform>()->SetFixed(anchor, pos, size);
    return go;
}

engine::Text* Label(GameObject* parent, const std::string& text, float size, Color color = {1, 1, 1, 1}) {
    GameObject* go = engine::CreateUIObject(parent->world(), "Text", parent);
    go->GetComponent<engine::RectTransform>()->SetStretch();
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    return t;
}

// A rounded plate with its caption; `icon` (optional) sits left of the caption.
engine::Text* Tagged(engine::Text* text, const std::string& tag) {
    text->gameObject().AddComponent<LocalizedText>(tag);
    return text;
}

engine::Button* MakeButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& caption,
                           Color color, const std::string& icon = {}, const std::string& tag = {}) {
    GameObject* go = Ui(parent, name, {0.5f, 0.5f}, pos, size);
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = 36;
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = img;
    b->normalColor = color;
    b->pressedColor = Color::Lerp(color, {0, 0, 0, 1}, 0.2f);
    GameObject* captionObj = engine::CreateUIObject(go->world(), "Caption", go);
    const float iconSide = icon.empty() ? 0.f : size.y * 0.56f;
    captionObj->GetComponent<engine::RectTransform>()->SetStretch(icon.empty() ? 20 : iconSide + 40, 0, 20, 0);
    // One line that shrinks to fit: captions grow in other languages.
    engine::Text* text = Label(captionObj, caption, size.y * 0.38f);
    text->wrap = false;
    if (!tag.empty()) Tagged(text, tag);
    if (!icon.empty()) {
        GameObject* iconObj = Ui(go, "Icon", {0, 0.5f}, {iconSide / 2 + 30, 0}, {iconSide, iconSide});
        auto* look = iconObj->AddComponent<engine::Image>();
        look->sprite = icon;
        look->raycastTarget = false;
    }
    return b;
}

// The common frame: a canvas, a dimming mask over everything, a panel with a title.
GameObject* Frame(GameObject& root, Veyloft::Dialog::Dialog& dialog, const std::string& title, Color titleColor,
                  const std::string& titleTag = {}) {
    GameObject* canvasObj = engine::CreateUIObject(root.world(), "Canvas", &root);
    canvasObj->AddComponent<engine::Canvas>();
    GameObject* mask = engine::CreateUIObject(root.world(), "Mask", canvasObj);
    mask->GetComponent<engine::RectTransform>()->SetStretch();
    auto* maskImage = mask->AddComponent<engine::Image>();
    maskImage->color = Color::RGBA8(0, 0, 0, 204);
    dialog._allMask.push_back(maskImage);
    GameObject* panel = Ui(canvasObj, "Panel", {0.5f, 0.5f}, {0, 40}, {880, 980});
    auto* bg = panel->AddComponent<engine::Image>();
    bg->color = Color::RGBA8(38, 46, 72);
    bg->cornerRadius = 60;
    GameObject* head = Ui(panel, "Title", {0.5f, 1}, {0, -110}, {760, 150});
    engine::Text* titleText = Label(head, title, 104, titleColor);
    titleText->wrap = false;
    if (!titleTag.empty()) Tagged(titleText, titleTag);
    auto* anim = root.AddComponent<Veyloft::Dialog::DialogAnimator>();
    anim->panel = panel->GetComponent<engine::RectTransform>();
    dialog._animator = anim;
    dialog._quickHide = true;
    return panel;
}

void BuildWin(GameObject& root) {
    auto* d = root.AddComponent<WinDialog>();
    GameObject* panel = Frame(root, *d, "Victory!", Color::RGBA8(255, 214, 80), "victory");
    for (int i = -1; i <= 1; ++i) {
        const float side = i == 0 ? 150.f : 116.f;
        GameObject* star = Ui(panel, "Star", {0.5f, 1}, {180.f * static_cast<float>(i), i == 0 ? 10.f : -10.f}, {side, side});
        star->AddComponent<engine::Image>()->sprite = "icon_star";
        star->GetComponent<engine::Image>()->raycastTarget = false;
    }
    GameObject* coinRow = Ui(panel, "Coins", {0.5f, 0.5f}, {40, 90}, {500, 150});
    GameObject* icon = Ui(coinRow, "CoinIcon", {0, 0.5f}, {-20, 0}, {130, 130});
    icon->AddComponent<engine::Image>()->sprite = "icon_coin";
    d->textCoin = Label(coinRow, "50", 110, Color::RGBA8(255, 230, 120));
    d->btnAD = MakeButton(panel, "TripleButton", {0, -150}, {600, 170}, "x3 Coins", Color::RGBA8(230, 80, 150), "icon_video", "triple_coins");
    d->btnNextLevel = MakeButton(panel, "NextButton", {0, -360}, {520, 150}, "Next", Color::RGBA8(70, 190, 110), {}, "next");
}

void BuildFail(GameObject& root) {
    auto* d = root.AddComponent<FailDialog>();
    GameObject* panel = Frame(root, *d, "Defeated", Color::RGBA8(255, 120, 110), "defeat");
    GameObject* hint = Ui(panel, "Hint", {0.5f, 0.5f}, {0, 110}, {760, 200});
    auto* text = Label(hint, "Watch a video to retry with a production booster", 50);
    text->wrap = true;
    Tagged(text, "fail_hint");
    d->btnAD = MakeButton(panel, "BoosterButton", {0, -130}, {640, 170}, "Retry + Boost", Color::RGBA8(230, 80, 150), "icon_video", "retry_boost");
    d->btnRestart = MakeButton(panel, "RetryButton", {0, -350}, {520, 150}, "Retry", Color::RGBA8(80, 140, 230), {}, "retry");
}

void BuildYesNo(GameObject& root) {
    auto* d = root.AddComponent<Veyloft::Dialog::YesNoDialog>();
    GameObject* panel = Frame(root, *d, "", {1, 1, 1, 1});
    d->_titleText = panel->FindChild("Title")->GetComponentInChildren<engine::Text>(true);
    GameObject* body = Ui(panel, "Body", {0.5f, 0.5f}, {0, 80}, {760, 360});
    d->_text = Label(body, "", 54);
    d->_btnOk = MakeButton(panel, "OkButton", {-190, -330}, {340, 150}, "OK", Color::RGBA8(70, 190, 110));
    d->_okText = d->_btnOk->gameObject().GetComponentInChildren<engine::Text>(true);
    d->_btnNo = MakeButton(panel, "NoButton", {190, -330}, {340, 150}, "NO", Color::RGBA8(120, 130, 150));
    d->_noText = d->_btnNo->gameObject().GetComponentInChildren<engine::Text>(true);
}

// A small panel over a light mask: the cycling "loading" label and the bar.
void BuildAdLoading(GameObject& root) {
    auto* d = root.AddComponent<ADLoadingDialog>();
    GameObject* canvasObj = engine::CreateUIObject(root.world(), "Canvas", &root);
    canvasObj->AddComponent<engine::Canvas>();
    GameObject* mask = engine::CreateUIObject(root.world(), "Mask", canvasObj);
    mask->GetComponent<engine::RectTransform>()->SetStretch();
    auto* maskImage = mask->AddComponent<engine::Image>();
    maskImage->color = Color::RGBA8(0, 0, 0, 150);
    d->_allMask.push_back(maskImage);
    GameObject* panel = Ui(canvasObj, "Panel", {0.5f, 0.5f}, {0, 0}, {760, 380});
    auto* bg = panel->AddComponent<engine::Image>();
    bg->color = Color::RGBA8(38, 46, 72);
    bg->cornerRadius = 48;
    GameObject* label = Ui(panel, "LoadingText", {0.5f, 0.5f}, {0, 70}, {620, 110});
    engine::Text* text = Label(label, ADHost::Get().GetTextByTag("loading"), 64);
    text->alignment = engine::TextAnchor::MiddleLeft;
    d->BindLabel(text);
    GameObject* track = Ui(panel, "ProgressBar", {0.5f, 0.5f}, {0, -70}, {600, 44});
    auto* trackImage = track->AddComponent<engine::Image>();
    trackImage->color = Color::RGBA8(18, 22, 36);
    trackImage->cornerRadius = 22;
    GameObject* fillObj = Ui(track, "Fill", {0.5f, 0.5f}, {0, 0}, {588, 32});
    auto* fill = fillObj->AddComponent<engine::Image>();
    fill->color = Color::RGBA8(255, 196, 46);
    fill->cornerRadius = 16;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillAmount = 0;
    auto* bar = track->AddComponent<FilledProgressBar>();
    bar->fill = fill;
    d->progressBar = bar;
}

}  // namespace

void RegisterDialogTemplates(engine::World& world) {
    world.RegisterTemplate("Dialogs/WinDialog", BuildWin);
    world.RegisterTemplate("Dialogs/FailDialog", BuildFail);
    world.RegisterTemplate("Dialogs/YesNoDialog", BuildYesNo);
    world.RegisterTemplate("Dialogs/ADLoadingDialog", BuildAdLoading);
}
