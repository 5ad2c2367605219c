#include "scenes/UiBuilders.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/LocalizedText.h"
#include "services/AutoShowPopup.h"
#include "services/GiftJumpAutoPlay.h"
#include "widgets/TapAudio.h"

namespace ui {

engine::GameObject* Element(engine::GameObject* parent, const std::string& name,
                            engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                            engine::Vec2 pivot) {
    engine::GameObject* go = engine::CreateUIObject(parent->world(), name, parent);
    go->GetComponent<engine::RectTransform>()->SetFixed(anchor, pos, size, pivot);
    return go;
}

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

engine::Button* Plate(engine::GameObject* go, engine::Color color, float cornerRadius) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = img;
    b->normalColor = color;
    b->pressedColor = engine::Color::Lerp(color, {0, 0, 0, 1}, 0.2f);
    go->AddComponent<ButtonTapAuido>();
    return b;
}

void Hopping(engine::GameObject* go, float height) {
    auto* animator = go->AddComponent<engine::Animator>();
    animator->hopHeight = height;
    animator->AddBool(GiftJumpAutoPlay::JumpingBool, engine::AnimatorMotion::Hop);
    go->AddComponent<GiftJumpAutoPlay>();
}

void PopsIn(engine::GameObject* go, float from) {
    auto* animator = go->AddComponent<engine::Animator>();
    animator->popFrom = from;
    animator->AddTrigger(AutoShowPopup::ShowTrigger, engine::AnimatorMotion::Pop);
    go->AddComponent<AutoShowPopup>();
}

}  // namespace ui
