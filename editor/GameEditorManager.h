#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/ActorData.h"
#include "editor/EditorLevelFile.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class GameActorEditor;

// The level being edited as the save writes it: every record in order, and which
// actor the panel showed.
struct EditorSnapshot {
    std::vector<EditorRecord> records;
    std::int32_t editedID = 0;  // 0: none
    bool operator==(const EditorSnapshot& o) const;
};

// Owns the palette, the placed actors and the selection; every edit can be undone.
class GameEditorManager : public Tessel::ComponentSingleton<GameEditorManager> {
public:
    engine::Camera* gameCamera = nullptr;
    std::vector<GameActorEditor*> editorActors;
    engine::GameObject* actorInstanceRoot = nullptr;
    engine::GameObject* paletteRoot = nullptr;
    engine::Weak<GameActorEditor> nowSelectedActor;
    engine::Weak<GameActorEditor> nowEditorActor;
    engine::Event<GameActorEditor*> OnEditorActorChanged;

    // Positions are rounded to this many map units while snapping is on.
    static constexpr float GridStep = 0.25f;
    bool snapToGrid = true;
    // Below this the palette lies, not the map.
    static constexpr float MapBottom = -5.4f;
    // Undo steps kept; the oldest go first.
    static constexpr std::size_t MaxUndo = 200;

    void Start() override;
    void Update() override;

    void DeleteEditorActor();
    void ChangeEditorActor(ActorGroupType groupType, ActorAIType AIType, int power,
                           float beginWaitTime);
    std::vector<std::shared_ptr<ActorData>> GetAllActorDatas();
    void ClearLevelObjs();
    void LoadLevel(const LevelConfig* levelConfig);
    // As LoadLevel, keeping the records no palette entry matches.
    void LoadEditorLevel(const EditorLevel& level);

    // The placed actors, in order, as the save writes them.
    std::vector<nlohmann::json> GetAllRecords();
    EditorSnapshot Snapshot();
    void Restore(const EditorSnapshot& snapshot);

    bool Undo();
    bool Redo();
    std::size_t UndoCount() const { return _undo.size(); }
    // The undo and redo steps, handed over while a play-test runs in another scene.
    struct History {
        std::vector<EditorSnapshot> undo, redo;
    };
    History TakeHistory() { return {std::move(_undo), std::move(_redo)}; }
    void SetHistory(History h) {
        _undo = std::move(h.undo);
        _redo = std::move(h.redo);
    }
    std::size_t RedoCount() const { return _redo.size(); }

    // Places the counterpart of the edited actor mirrored across the map's vertical
    // axis (x -> -x) or through its centre (x, y -> -x, -y); a player's building gets
    // the first computer opponent and back. False when no actor is edited.
    bool PlaceMirror();
    bool PlacePointSymmetric();

    // Press and release on an actor, as its pointer handlers call them.
    void OnEditorActorPointerDownAction(GameActorEditor* gameActor);
    void OnEditorActorPointerUpAction(GameActorEditor* gameActor);

    // The palette entry for a type and owner, or null.
    GameActorEditor* FindModel(ActorType type, ActorGroupType group) const;
    std::vector<GameActorEditor*> PlacedActors() const;
    engine::Vec3 Snap(engine::Vec3 p) const;

private:
    GameActorEditor* CreateEditorActor(GameActorEditor* model,
                                       std::shared_ptr<ActorData> record = nullptr,
                                       const nlohmann::json* raw = nullptr);
    GameActorEditor* CreateKeptActor(const EditorRecord& record);
    std::int32_t NextActorID() const;
    void SetEdited(GameActorEditor* actor);
    // Before an edit: what undo goes back to.
    void PushUndo();
    bool PlaceCounterpart(bool pointSymmetric);

    std::vector<EditorSnapshot> _undo, _redo;
    // The press on a placed actor keeps its undo step only if the actor moved.
    std::optional<EditorSnapshot> _pressState;
    engine::Weak<GameActorEditor> _fromPalette;
    engine::Vec2 _pressPixel, _grabOffset;
    bool _dragging = false;
};
