#include "editor/GameActorEditor.h"

#include "battle/ActorConfig.h"
#include "battle/ActorLevelPoint.h"
#include "battle/ActorTypes.h"
#include "editor/ActorParts.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

namespace {

using engine::GameObject;

using parts::BuildLevelPoint;
using parts::Child;
using parts::Sprite;

GameActorEditor* BuildBase(GameObject& root, engine::Vec2 box) {
    auto* collider = root.AddComponent<engine::BoxCollider2D>(box);
    collider->SetIsTrigger(true);
    auto* editor = root.AddComponent<GameActorEditor>();
    GameObject* mark = Child(root, "Selected");
    Sprite(*mark, "effect_intensify", {1.3f, 1.3f}, 2);
    mark->SetActive(false);
    editor->selectionMark = mark;
    return editor;
}

}  // namespace

// Uses the same limits as the choice of picture in Refresh: level 9 gives 2.6, 10 to 29 give 3.6,
// and 30 or more 4.6. Change both together.
float GameActorEditor::RangeScale(int level) {
    if (level < 10) return 2.6f;
    if (level < 30) return 3.6f;
    return 4.6f;
}

GameActorEditor* GameActorEditor::Build(GameObject& root, ActorType type, ActorGroupType group) {
    const bool barrier = IsBarrierType(type);
    // The two wooden barriers are wider than they are high; this picks both their box and their
    // drawing size.
    const bool wide = type == ActorType::Barrier_Wood || type == ActorType::Barrier_Wood_Shadow;
    GameActorEditor* editor =
        BuildBase(root, barrier ? (wide ? engine::Vec2{0.8f, 0.3f} : engine::Vec2{0.5f, 0.5f})
                                : engine::Vec2{0.8f, 0.8f});
    if (barrier) {
        const auto* sprites = ActorConfig::Instance().GetBuildingSprites(type, group);
        // A null or empty sprite list falls back to a fixed name, so a barrier gets a renderer
        // either way.
        const std::string sprite =
            sprites && !sprites->empty() ? (*sprites)[0] : std::string("barrier_unknown");
        editor->itemSpriteRenderers.push_back(
            Sprite(*Child(root, "Look"), sprite,
                   wide ? engine::Vec2{0.9f, 0.4f} : engine::Vec2{0.6f, 0.6f}, 3));
    } else {
        // One object per level stage, growing from 0.8 to 1.0. They have no sprite yet: Refresh
        // fills them in and shows one.
        for (int i = 0; i < 3; ++i) {
            const float size = 0.8f + 0.1f * static_cast<float>(i);
            editor->itemSpriteRenderers.push_back(
                Sprite(*Child(root, "Item" + std::to_string(i + 1)), "", {size, size}, 5));
        }
        editor->actorLevelPoint = BuildLevelPoint(root);
        if (type == ActorType::Building_Tower) {
            GameObject* range = Child(root, "AttackRange");
            Sprite(*range, "tower_range", {1, 1}, 1);
            range->SetActive(false);
            editor->attackRangeObj = range;
        }
    }
    editor->actorName = StringFormat("{0} {1}", ActorTypeName(type), ActorGroupTypeName(group));
    auto data = std::make_shared<ActorData>();
    data->actorType = type;
    data->actorGroupType = group;
    // Level 10 is the lowest of the middle stage, so a new building shows its second picture.
    data->level = barrier ? 0 : 10;
    editor->ownActorData = data;
    return editor;
}

// Leaves actorLevelPoint, attackRangeObj and the item sprites unset. The keptAsRead flag makes
// Refresh stop after the name, so none of them is needed.
GameActorEditor* GameActorEditor::BuildKept(GameObject& root) {
    GameActorEditor* editor = BuildBase(root, {0.6f, 0.6f});
    GameObject* look = Child(root, "Fallback");
    auto* disc = Sprite(*look, "slot_gray", {0.6f, 0.6f}, 3);
    disc->SetColor(engine::Color::RGBA8(200, 120, 220));
    auto* text = look->AddComponent<engine::TextRenderer>();
    text->SetFontSize(0.3f);
    text->SetText("?");
    editor->fallbackLook = look;
    editor->fallbackText = text;
    editor->keptAsRead = true;
    return editor;
}

// Shares the record with the caller instead of copying it. The picture does not change until
// Refresh is called.
void GameActorEditor::Init(std::shared_ptr<ActorData> actorData) {
    ownActorData = std::move(actorData);
}

void GameActorEditor::AddAction(std::function<void(GameActorEditor*)> down,
                                std::function<void(GameActorEditor*)> up) {
    OnPointerDownAction = std::move(down);
    OnPointerUpAction = std::move(up);
}

void GameActorEditor::Refresh() {
    if (!ownActorData) return;
    const ActorData& d = *ownActorData;
    // The enumerations may hold numbers without a name here, so they are printed as integers.
    if (keptAsRead) {
        actorName = StringFormat("kept record (type {0}, owner {1})", static_cast<int>(d.actorType),
                                 static_cast<int>(d.actorGroupType));
        return;
    }
    if (actorLevelPoint) {
        actorLevelPoint->Refresh(&d, 0);
        // The palette shows the art alone; its power means nothing there.
        actorLevelPoint->gameObject().SetActive(editorState == ActorEditorState::Instance);
    }
    if (attackRangeObj) {
        // The range object is made for towers, but Init can swap in other data, so the type is
        // tested again; a palette entry does not show its range.
        const bool shown =
            d.actorType == ActorType::Building_Tower && editorState == ActorEditorState::Instance;
        attackRangeObj->SetActive(shown);
        const float s = RangeScale(d.level);
        attackRangeObj->transform().SetLocalScale({s, s, s});
    }
    // A barrier has one picture, chosen in Build, and no stages to switch between.
    if (d.IsBarrier()) return;
    Tessel::Log::InfoFormat("Refresh actorType:{0},actorGroupType:{1}", ActorTypeName(d.actorType),
                            ActorGroupTypeName(d.actorGroupType));
    const auto* sprites = ActorConfig::Instance().GetBuildingSprites(d.actorType, d.actorGroupType);
    // Level 9 shows item 0, level 10 item 1 and level 30 item 2.
    const int shown = d.level < 10 ? 0 : d.level < 30 ? 1 : 2;
    for (std::size_t i = 0; i < itemSpriteRenderers.size(); ++i) {
        // When the list is missing or shorter than three, the item keeps the sprite it had; its
        // visibility is still set.
        if (sprites && i < sprites->size()) itemSpriteRenderers[i]->SetSprite((*sprites)[i]);
        itemSpriteRenderers[i]->gameObject().SetActive(static_cast<int>(i) == shown);
    }
}

void GameActorEditor::SetSelected(bool selected) {
    if (selectionMark) selectionMark->SetActive(selected);
}

void GameActorEditor::OnPointerDown(const engine::PointerEventData&) {
    // Passes itself along, so one callback can serve many actors. An unset callback is skipped.
    if (OnPointerDownAction) OnPointerDownAction(this);
}

void GameActorEditor::OnPointerUp(const engine::PointerEventData&) {
    if (OnPointerUpAction) OnPointerUpAction(this);
}
