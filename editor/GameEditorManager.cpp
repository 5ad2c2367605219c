/*
 * Keeps the edited level as game objects under actorInstanceRoot and turns presses and panel
 * commands into changes to them. A press on a palette entry creates an actor, Update moves the
 * held one, and the release settles its place and undo step. Each actor's record has a stale
 * position until GetAllActorDatas copies it from the transform, so saves and snapshots call that
 * first. Undo uses whole-level snapshots, stored before an edit; Restore rebuilds the actors, so
 * raw actor pointers do not survive an undo, redo or load.
 */
#include "editor/GameEditorManager.h"

#include <cmath>

#include "editor/GameActorEditor.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

namespace {

// Copies deeply, because placed actors are edited in place and a shared ActorData would let later
// edits leak into stored undo steps. Missing data becomes a default ActorData.
EditorRecord CopyRecord(const EditorRecord& r) {
    EditorRecord out;
    out.data = r.data ? r.data->Copy() : std::make_shared<ActorData>();
    out.raw = r.raw;
    out.readable = r.readable;
    return out;
}

ActorGroupType Counterpart(ActorGroupType g) {
    if (g == ActorGroupType::Player) return ActorGroupType::AI_A;
    if (g == ActorGroupType::AI_A) return ActorGroupType::Player;
    return g;
}

}  // namespace

// Order counts: the same actors in another order compare unequal. Data is compared through its
// JSON form, and the raw record and readable flag besides.
bool EditorSnapshot::operator==(const EditorSnapshot& o) const {
    if (editedID != o.editedID || records.size() != o.records.size()) return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (EditorRecordJson(records[i], false) != EditorRecordJson(o.records[i], false) ||
            records[i].raw != o.records[i].raw || records[i].readable != o.records[i].readable)
            return false;
    }
    return true;
}

void GameEditorManager::Start() {
    for (GameActorEditor* entry : editorActors) {
        entry->AddAction([this](GameActorEditor* a) { OnEditorActorPointerDownAction(a); },
                         [this](GameActorEditor* a) { OnEditorActorPointerUpAction(a); });
        entry->Refresh();
    }
}

engine::Vec3 GameEditorManager::Snap(engine::Vec3 p) const {
    // Without snapping only z is flattened to 0. With it, x = 1.13 gives 1.13 / 0.25 = 4.52,
    // rounded to 5, so 1.25; exact halves round away from zero, so -0.125 goes to -0.25.
    if (!snapToGrid) return {p.x, p.y, 0};
    return {std::round(p.x / GridStep) * GridStep, std::round(p.y / GridStep) * GridStep, 0};
}

void GameEditorManager::Update() {
    GameActorEditor* selected = nowSelectedActor.Get();
    auto& eng = engine::Engine::Get();
    if (!selected || !gameCamera || !eng.input().GetMouseButton(0)) return;
    const engine::Vec2 mouse = eng.input().mousePosition();
    // A press that has not moved yet only picks: the actor stays where it was.
    if (!_dragging) {
        const engine::Vec2 moved = mouse - _pressPixel;
        if (moved.x * moved.x + moved.y * moved.y <
            engine::EventSystem::DragThreshold * engine::EventSystem::DragThreshold)
            return;
        // Stays set until the next press, so moving back near the start still drags.
        _dragging = true;
    }
    // The offset is added before snapping, so the actor's own position lands on the grid, not the
    // pointer.
    const engine::Vec2 world = gameCamera->ScreenToWorld(mouse, eng.screen()) + _grabOffset;
    const engine::Vec3 now = Snap({world.x, world.y, 0});
    selected->gameObject().transform().SetPosition(now);
    Tessel::Log::InfoFormat("mousePosition:{0},nowPos:{1}",
                            StringFormat("({0}, {1})", mouse.x, mouse.y),
                            StringFormat("({0}, {1}, 0)", now.x, now.y));
}

std::vector<GameActorEditor*> GameEditorManager::PlacedActors() const {
    std::vector<GameActorEditor*> out;
    if (!actorInstanceRoot) return out;
    for (engine::GameObject* child : actorInstanceRoot->Children()) {
        // Destroyed objects can still be listed as children; skipping them lets a reload destroy
        // the old actors and build new ones in one call without counting both.
        if (child->IsDestroyPending()) continue;
        if (auto* a = child->GetComponent<GameActorEditor>()) out.push_back(a);
    }
    return out;
}

GameActorEditor* GameEditorManager::FindModel(ActorType type, ActorGroupType group) const {
    for (GameActorEditor* entry : editorActors) {
        if (entry->ownActorData->actorType == type && entry->ownActorData->actorGroupType == group)
            return entry;
    }
    return nullptr;
}

std::int32_t GameEditorManager::NextActorID() const {
    // Small ids that stay unique within the level: the guide addresses actors by them.
    std::int32_t top = 0;
    // Ids 3 and 7 give 8, and an empty level gives 1; gaps are not reused.
    for (GameActorEditor* a : PlacedActors()) top = std::max(top, a->ownActorData->actorID);
    return top + 1;
}

// With a record, the new actor adopts that very object and stands at its actorPos. Without one, it
// gets a copy of the palette entry's data and starts at the entry's position.
GameActorEditor* GameEditorManager::CreateEditorActor(GameActorEditor* model,
                                                      std::shared_ptr<ActorData> record,
                                                      const nlohmann::json* raw) {
    const ActorData& source = *model->ownActorData;
    engine::GameObject* go =
        actorInstanceRoot->world().CreateGameObject(model->actorName, actorInstanceRoot, false);
    GameActorEditor* copy = GameActorEditor::Build(*go, source.actorType, source.actorGroupType);
    copy->actorName = model->actorName;
    copy->editorState = ActorEditorState::Instance;
    const bool given = static_cast<bool>(record);
    copy->Init(given ? std::move(record) : source.Copy());
    if (raw) copy->ownRecord = *raw;
    // Id 0 stands for not yet numbered; PlaceCounterpart relies on this to get a fresh id.
    if (copy->ownActorData->actorID == 0) copy->ownActorData->actorID = NextActorID();
    go->transform().SetPosition(given ? copy->ownActorData->actorPos
                                      : model->gameObject().transform().Position());
    copy->AddAction([this](GameActorEditor* a) { OnEditorActorPointerDownAction(a); },
                    [this](GameActorEditor* a) { OnEditorActorPointerUpAction(a); });
    go->SetActive(true);
    copy->Refresh();
    return copy;
}

GameActorEditor* GameEditorManager::CreateKeptActor(const EditorRecord& record) {
    engine::GameObject* go =
        actorInstanceRoot->world().CreateGameObject("Kept", actorInstanceRoot, false);
    GameActorEditor* kept = GameActorEditor::BuildKept(*go);
    kept->editorState = ActorEditorState::Instance;
    kept->Init(record.data);
    kept->ownRecord = record.raw;
    go->transform().SetPosition({record.data->actorPos.x, record.data->actorPos.y, 0});
    kept->AddAction([this](GameActorEditor* a) { OnEditorActorPointerDownAction(a); },
                    [this](GameActorEditor* a) { OnEditorActorPointerUpAction(a); });
    go->SetActive(true);
    kept->Refresh();
    return kept;
}

// Clears the old mark before setting the new one, so passing the actor already edited leaves it
// marked. Null clears the selection, and listeners hear of that too.
void GameEditorManager::SetEdited(GameActorEditor* actor) {
    if (GameActorEditor* old = nowEditorActor.Get()) old->SetSelected(false);
    nowEditorActor = engine::MakeWeak(actor);
    if (actor) actor->SetSelected(true);
    OnEditorActorChanged.Invoke(actor);
}

// Must run before the edit, since it stores the level as it stands. The redo steps no longer
// follow from the edited level, so they are dropped.
void GameEditorManager::PushUndo() {
    _undo.push_back(Snapshot());
    if (_undo.size() > MaxUndo) _undo.erase(_undo.begin());
    _redo.clear();
}

void GameEditorManager::OnEditorActorPointerDownAction(GameActorEditor* gameActor) {
    Tessel::Log::Info("OnEditorActorPointerDownAction gameActor:" + gameActor->gameObject().Name());
    GameActorEditor* selected = gameActor;
    if (gameActor->editorState == ActorEditorState::Model) {
        // Taken before the actor exists, so one undo removes it together with the drag that
        // follows.
        PushUndo();
        selected = CreateEditorActor(gameActor);
        _fromPalette = engine::MakeWeak(selected);
    } else {
        // Only held back here: the release decides whether it becomes an undo step. It is taken
        // before SetEdited below, so it remembers the actor edited before this press.
        _pressState = Snapshot();
    }
    nowSelectedActor = engine::MakeWeak(selected);
    // The actor keeps its place under the finger; one fresh from the palette is held by
    // its middle.
    auto& eng = engine::Engine::Get();
    _pressPixel = eng.input().mousePosition();
    _dragging = false;
    _grabOffset = {};
    // Tests gameActor, not selected: after a palette press selected is already an Instance, yet
    // its offset must stay zero. An actor at (2, 1) pressed at (2.1, 0.9) gets the offset (-0.1,
    // 0.1).
    if (gameCamera && gameActor->editorState == ActorEditorState::Instance) {
        const engine::Vec3 at = selected->gameObject().transform().Position();
        const engine::Vec2 press = gameCamera->ScreenToWorld(_pressPixel, eng.screen());
        _grabOffset = {at.x - press.x, at.y - press.y};
    }
    SetEdited(selected);
}

void GameEditorManager::OnEditorActorPointerUpAction(GameActorEditor*) {
    nowSelectedActor.Reset();
    // An entry pressed and not dragged onto the map puts its actor in the map's middle,
    // so the palette stays free for the next press.
    if (GameActorEditor* made = _fromPalette.Get();
        made && paletteRoot && made->gameObject().transform().Position().y < MapBottom)
        made->gameObject().transform().SetPosition({0, 0, 0});
    _fromPalette.Reset();
    // Empty after a palette press, whose undo step was stored when the actor was created.
    if (!_pressState) return;
    EditorSnapshot before = std::move(*_pressState);
    _pressState.reset();
    EditorSnapshot now = Snapshot();
    // The press itself may have changed the selection; without this, a mere click on another actor
    // would count as an edit.
    now.editedID = before.editedID;
    // A press that moved nothing is no step to undo.
    if (before == now) return;
    _undo.push_back(std::move(before));
    if (_undo.size() > MaxUndo) _undo.erase(_undo.begin());
    _redo.clear();
}

void GameEditorManager::DeleteEditorActor() {
    GameActorEditor* edited = nowEditorActor.Get();
    if (!edited) return;
    PushUndo();
    if (nowSelectedActor == edited) nowSelectedActor.Reset();
    edited->gameObject().world().Destroy(&edited->gameObject());
    // Cleared before the event, so a listener that asks for the edited actor finds none.
    nowEditorActor.Reset();
    OnEditorActorChanged.Invoke(nullptr);
}

// Checks no ranges; GameEditorUI::OnChange does that first. The live record is written in place,
// and stored undo steps keep the old values because they hold copies. No change event is fired, so
// the caller updates the panel.
void GameEditorManager::ChangeEditorActor(ActorGroupType groupType, ActorAIType AIType, int power,
                                          float beginWaitTime) {
    GameActorEditor* edited = nowEditorActor.Get();
    if (!edited) return;
    PushUndo();
    ActorData& d = *edited->ownActorData;
    d.actorGroupType = groupType;
    d.actorAIType = AIType;
    d.level = power;
    d.beginWaitTime = beginWaitTime;
    edited->Refresh();
}

// Brings each record's actorPos up to date, since a drag moves only the transform. The pointers
// returned are the live records, so changing one changes the placed actor's data.
std::vector<std::shared_ptr<ActorData>> GameEditorManager::GetAllActorDatas() {
    std::vector<std::shared_ptr<ActorData>> out;
    for (GameActorEditor* a : PlacedActors()) {
        const engine::Vec3 p = a->gameObject().transform().Position();
        a->ownActorData->actorPos = {p.x, p.y, 0};
        out.push_back(a->ownActorData);
    }
    return out;
}

std::vector<nlohmann::json> GameEditorManager::GetAllRecords() {
    GetAllActorDatas();
    std::vector<nlohmann::json> out;
    for (GameActorEditor* a : PlacedActors()) {
        EditorRecord r{a->ownActorData, a->ownRecord, !a->keptAsRead};
        out.push_back(EditorRecordJson(r, a->keptAsRead));
    }
    return out;
}

EditorSnapshot GameEditorManager::Snapshot() {
    GetAllActorDatas();
    EditorSnapshot s;
    for (GameActorEditor* a : PlacedActors()) {
        EditorRecord r{a->ownActorData, a->ownRecord, !a->keptAsRead};
        s.records.push_back(CopyRecord(r));
    }
    if (GameActorEditor* edited = nowEditorActor.Get()) s.editedID = edited->ownActorData->actorID;
    return s;
}

// Leaves both undo stacks alone; Undo and Redo move the steps. The selection is reset silently and
// announced once at the end, when the new actors exist.
void GameEditorManager::Restore(const EditorSnapshot& snapshot) {
    for (GameActorEditor* a : PlacedActors()) a->gameObject().world().Destroy(&a->gameObject());
    nowSelectedActor.Reset();
    nowEditorActor.Reset();
    GameActorEditor* edited = nullptr;
    for (const EditorRecord& r : snapshot.records) {
        // The new actors edit their records in place, so they get a copy and the snapshot stays as
        // it was.
        EditorRecord copy = CopyRecord(r);
        GameActorEditor* model =
            copy.readable ? FindModel(copy.data->actorType, copy.data->actorGroupType) : nullptr;
        GameActorEditor* made =
            model ? CreateEditorActor(model, copy.data, &copy.raw) : CreateKeptActor(copy);
        // An editedID of 0 means no actor was edited, so it must not match an actor whose id is 0.
        if (snapshot.editedID != 0 && made->ownActorData->actorID == snapshot.editedID)
            edited = made;
    }
    SetEdited(edited);
}

bool GameEditorManager::Undo() {
    if (_undo.empty()) return false;
    // Pushed directly, not through PushUndo, which would clear the redo steps being built up.
    _redo.push_back(Snapshot());
    EditorSnapshot back = std::move(_undo.back());
    _undo.pop_back();
    Restore(back);
    return true;
}

bool GameEditorManager::Redo() {
    if (_redo.empty()) return false;
    _undo.push_back(Snapshot());
    EditorSnapshot next = std::move(_redo.back());
    _redo.pop_back();
    Restore(next);
    return true;
}

void GameEditorManager::ClearLevelObjs() {
    if (PlacedActors().empty()) return;
    PushUndo();
    for (GameActorEditor* a : PlacedActors()) a->gameObject().world().Destroy(&a->gameObject());
    nowSelectedActor.Reset();
    if (nowEditorActor) SetEdited(nullptr);
}

// Wraps the actor data as records with an empty raw object. The data pointers are shared, so edits
// reach the ActorData of the given config.
void GameEditorManager::LoadLevel(const LevelConfig* levelConfig) {
    if (!levelConfig) return;
    EditorLevel level;
    level.levelID = levelConfig->levelID;
    for (const auto& d : levelConfig->levelActorDatas) {
        EditorRecord r;
        r.data = d;
        r.raw = nlohmann::json::object();
        level.records.push_back(std::move(r));
    }
    LoadEditorLevel(level);
}

void GameEditorManager::LoadEditorLevel(const EditorLevel& level) {
    PushUndo();
    for (GameActorEditor* a : PlacedActors()) a->gameObject().world().Destroy(&a->gameObject());
    nowSelectedActor.Reset();
    nowEditorActor.Reset();
    for (const EditorRecord& r : level.records) {
        GameActorEditor* model =
            r.readable ? FindModel(r.data->actorType, r.data->actorGroupType) : nullptr;
        if (model) {
            CreateEditorActor(model, r.data, &r.raw);
        } else {
            // Kept as read, so the next save does not lose it.
            CreateKeptActor(r);
        }
    }
    SetEdited(nullptr);
}

bool GameEditorManager::PlaceCounterpart(bool pointSymmetric) {
    GameActorEditor* edited = nowEditorActor.Get();
    if (!edited || edited->keptAsRead) return false;
    const ActorData& d = *edited->ownActorData;
    // When the counterpart owner has no palette entry, the same owner is used instead. Finding
    // neither returns before PushUndo, so a failure leaves no undo step.
    GameActorEditor* model = FindModel(d.actorType, Counterpart(d.actorGroupType));
    if (!model) model = FindModel(d.actorType, d.actorGroupType);
    if (!model) return false;
    PushUndo();
    const engine::Vec3 p = edited->gameObject().transform().Position();
    auto record = d.Copy();
    record->actorID = 0;
    record->actorGroupType = model->ownActorData->actorGroupType;
    // An actor at (2, 1) gets its mirror at (-2, 1) and its point-symmetric counterpart at (-2,
    // -1). The result is not snapped.
    record->actorPos = {-p.x, pointSymmetric ? -p.y : p.y, 0};
    GameActorEditor* made = CreateEditorActor(model, record);
    SetEdited(made);
    return true;
}

bool GameEditorManager::PlaceMirror() {
    return PlaceCounterpart(false);
}

bool GameEditorManager::PlacePointSymmetric() {
    return PlaceCounterpart(true);
}
