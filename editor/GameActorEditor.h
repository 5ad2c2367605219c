#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/ActorData.h"
#include "engine/Component.h"
#include "engine/Input.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine
class ActorLevelPoint;

// A palette entry, never placed, or an actor placed on the map.
enum class ActorEditorState : std::int32_t { Model = 0, Instance = 1 };

// One editable actor on the map or in the palette.
class GameActorEditor : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
public:
    ActorLevelPoint* actorLevelPoint = nullptr;
    engine::GameObject* attackRangeObj = nullptr;
    std::vector<engine::SpriteRenderer*> itemSpriteRenderers;
    std::shared_ptr<ActorData> ownActorData;
    ActorEditorState editorState = ActorEditorState::Model;
    std::string actorName;
    std::function<void(GameActorEditor*)> OnPointerDownAction;
    std::function<void(GameActorEditor*)> OnPointerUpAction;

    // The record as it was read; the save starts from it.
    nlohmann::json ownRecord = nlohmann::json::object();
    // A record with no palette entry, or with a field the game cannot read: shown with
    // the fallback look and saved as it was read, only moved.
    bool keptAsRead = false;
    engine::GameObject* fallbackLook = nullptr;
    engine::TextRenderer* fallbackText = nullptr;
    engine::GameObject* selectionMark = nullptr;

    // The record itself, not a copy: an actor loaded from a level is edited in place.
    void Init(std::shared_ptr<ActorData> actorData);
    void AddAction(std::function<void(GameActorEditor*)> down,
                   std::function<void(GameActorEditor*)> up);
    void Refresh();
    void SetSelected(bool selected);

    void OnPointerDown(const engine::PointerEventData&) override;
    void OnPointerUp(const engine::PointerEventData&) override;

    // Range circle scale of a tower at that power: 2.6 below 10, 3.6 to 29, 4.6 from 30.
    static float RangeScale(int level);
    // Builds the look of an editable actor of that type and owner under `root`.
    static GameActorEditor* Build(engine::GameObject& root, ActorType type, ActorGroupType group);
    // The fallback look, for a record without a palette entry.
    static GameActorEditor* BuildKept(engine::GameObject& root);
};
