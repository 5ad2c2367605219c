/*
 * Builds UI pieces by creating objects under a parent and attaching the components that make them
 * work. Element gives an object a fixed rectangle, and Icon and CoinBar place their parts through
 * it. Plate, Hopping, PopsIn and Tagged instead add behaviour to an object that already exists.
 * CoinBar combines these pieces and then links its components by pointer, so each part is made
 * before the one that refers to it.
 */
#include "scenes/UiBuilders.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/LocalizedText.h"
#include "services/AutoShowPopup.h"
#include "services/GiftJumpAutoPlay.h"
#include "widgets/ButtonFeel.h"
#include "widgets/CoinDisplayBar.h"
#include "widgets/NumberDisplayer.h"
#include "widgets/TapAudio.h"

namespace ui {

engine::GameObject* Element(engine::GameObject* parent, const std::string& name,
                            engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                            engine::Vec2 pivot) {
    engine::GameObject* go = engine::CreateUIObject(parent->world(), name, parent);
    go->GetComponent<engine::RectTransform>()->SetFixed(anchor, pos, size, pivot);
    return go;
}

// The text stretches over its parent and has no size of its own, so the caller sizes the parent
// first, as CoinBar does with its "Number" and "Change" elements.
engine::Text* Label(engine::GameObject* parent, const std::string& text, float size,
                    engine::Color color) {
    engine::GameObject* go = engine::CreateUIObject(parent->world(), "Text", parent);
    go->GetComponent<engine::RectTransform>()->SetStretch();
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    return t;
}

// Returns the label it was given, so the call can wrap Label in one expression. The label must not
// be null.
engine::Text* Tagged(engine::Text* label, const std::string& tag) {
    label->gameObject().AddComponent<LocalizedText>(tag);
    return label;
}

engine::Image* Icon(engine::GameObject* parent, const std::string& sprite, engine::Vec2 pos,
                    float side, engine::Vec2 anchor) {
    auto* look = Element(parent, "Icon", anchor, pos, {side, side})->AddComponent<engine::Image>();
    look->sprite = sprite;
    look->raycastTarget = false;
    return look;
}

// Adds its own Image instead of looking for one, so pass an object that has none yet. The pressed
// colour lies a fifth of the way to black: a channel of 1.0 drops to 0.8.
engine::Button* Plate(engine::GameObject* go, engine::Color color, float cornerRadius) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = img;
    b->normalColor = color;
    b->pressedColor = engine::Color::Lerp(color, {0, 0, 0, 1}, 0.2f);
    go->AddComponent<ButtonPressScale>();
    go->AddComponent<ButtonTapAuido>();
    return b;
}

void Hopping(engine::GameObject* go, float height) {
    auto* animator = go->AddComponent<engine::Animator>();
    animator->hopHeight = height;
    // The parameter is registered under GiftJumpAutoPlay's own constant, so the animator and the
    // component added next agree on its name.
    animator->AddBool(GiftJumpAutoPlay::JumpingBool, engine::AnimatorMotion::Hop);
    go->AddComponent<GiftJumpAutoPlay>();
}

void PopsIn(engine::GameObject* go, float from) {
    auto* animator = go->AddComponent<engine::Animator>();
    animator->popFrom = from;
    animator->AddTrigger(AutoShowPopup::ShowTrigger, engine::AnimatorMotion::Pop);
    go->AddComponent<AutoShowPopup>();
}

// Every measure derives from the height, so the bar scales as a whole. At height 100 the pill is
// 340 wide, with round ends of radius 50.
CoinDisplayBar* CoinBar(engine::GameObject* canvas, engine::GameObject* parent, engine::Vec2 anchor,
                        engine::Vec2 pos, float height, engine::GameObject* flyFrom) {
    const float width = height * 3.4f;
    engine::GameObject* go = Element(parent, "CoinBar", anchor, pos, {width, height});
    auto* pill = go->AddComponent<engine::Image>();
    pill->color = engine::Color::RGBA8(20, 24, 36, 200);
    pill->cornerRadius = height / 2;
    pill->raycastTarget = false;
    // Anchored to the pill's left edge. At height 100 the coin is 90 wide and centred at 55, so it
    // spans 10 to 100.
    Icon(go, "icon_coin", {height * 0.55f, 0}, height * 0.9f, {0, 0.5f});
    // The left pivot makes the position the number's left edge. At height 100 it starts at 115, 15
    // past the coin, and is 205 wide, ending at 320 and leaving 20 free before the pill's right
    // end.
    engine::GameObject* numberObj = Element(go, "Number", {0, 0.5f}, {height * 1.15f, 0},
                                            {width - height * 1.35f, height}, {0, 0.5f});
    engine::Text* number =
        Label(numberObj, "0", height * 0.62f, engine::Color::RGBA8(255, 230, 120));
    number->alignment = engine::TextAnchor::MiddleLeft;
    number->wrap = false;
    auto* displayer = numberObj->AddComponent<IntNumberDisplayer>();
    displayer->_text = number;
    displayer->_anim = numberObj->AddComponent<NumberScaleAnim>();
    // The amount of a change, just below the pill.
    engine::GameObject* deltaObj =
        Element(go, "Change", {0.5f, 0}, {0, -height * 0.45f}, {width, height * 0.8f});
    engine::Text* delta = Label(deltaObj, "", height * 0.5f);
    delta->wrap = false;
    auto* bar = go->AddComponent<CoinDisplayBar>();
    bar->_displayer = displayer;
    bar->_deltaText = delta;
    // Without a starting point no flight parts are made and the bar's _unit stays as it was
    // constructed.
    if (flyFrom) {
        engine::GameObject* sky = engine::CreateUIObject(canvas->world(), "CoinSky", canvas);
        sky->GetComponent<engine::RectTransform>()->SetStretch();
        auto* anim = sky->AddComponent<CoinFlyAnim>();
        anim->_coinParent = sky->GetComponent<engine::RectTransform>();
        auto* unit = go->AddComponent<CoinFlyUnit>();
        unit->_form = flyFrom->GetComponent<engine::RectTransform>();
        unit->_to = go->GetComponent<engine::RectTransform>();
        unit->_anim = anim;
        bar->_unit = unit;
    }
    return bar;
}

}  // namespace ui
