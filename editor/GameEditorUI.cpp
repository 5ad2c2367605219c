/*
 * Turns the editor panel's buttons, fields and dropdowns into calls on GameEditorManager and shows
 * the outcome in the status text. OnEnable connects the controls and subscribes to the manager's
 * change event, whose handler ShowEdited fills the panel; OnDisable undoes both. The level input
 * holds the number that loading, stepping, saving and playing work from, and a successful load
 * writes it back. Controls are optional, so they are tested for null before use.
 */
#include "editor/GameEditorUI.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "battle/ActorTypes.h"
#include "battle/LevelLoader.h"
#include "editor/EditorLevelFile.h"
#include "editor/GameActorEditor.h"
#include "editor/GameEditorManager.h"
#include "editor/LineTest.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/KeyCode.h"
#include "engine/UIControls.h"
#include "framework/GameConst.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

namespace fs = std::filesystem;

namespace {

// The whole text as a whole number, or nothing.
std::optional<long long> ParseWhole(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The parse must reach the end of the text, so "12a" and "abc" give nothing, while leading
    // blanks and a sign are accepted.
    if (*end != '\0' || errno == ERANGE) return std::nullopt;
    return v;
}

std::optional<float> ParseFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Besides trailing text this rejects "inf", "nan" and values too large for a float, which
    // strtof turns into infinity.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// Remembers the button weakly with its handler id, so OnDisable can remove exactly this handler
// and skip a button destroyed meanwhile.
void GameEditorUI::Bind(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    _bound.push_back({engine::MakeWeak(button), button->onClick.Add(std::move(action))});
}

void GameEditorUI::OnEnable() {
    if (dropdownGroup) {
        // Cleared first, or each enable would add the names again. In both dropdowns the order of
        // the options matters, because OnChange casts the chosen index straight to the enum.
        dropdownGroup->options.clear();
        for (const auto& g : ActorGroupTypeNames) dropdownGroup->options.push_back(g.name);
    }
    if (dropdownAI) dropdownAI->options = {"None", "ZDCJ", "YXFZ"};
    GameEditorManager* manager = GameEditorManager::Instance();
    _changedSub = manager->OnEditorActorChanged.Add([this](GameActorEditor* a) { ShowEdited(a); });
    Bind(btnLoad, [this] { OnLoad(); });
    Bind(btnSave, [this] { OnSave(); });
    Bind(btnLast, [this] { OnLast(); });
    Bind(btnNext, [this] { OnNext(); });
    Bind(btnClear, [this] { OnClear(); });
    Bind(btnChange, [this] { OnChange(); });
    Bind(btnDeleteItem, [] { GameEditorManager::Instance()->DeleteEditorActor(); });
    Bind(btnUndo, [this] {
        if (!GameEditorManager::Instance()->Undo()) Say("Nothing to undo");
    });
    Bind(btnRedo, [this] {
        if (!GameEditorManager::Instance()->Redo()) Say("Nothing to redo");
    });
    Bind(btnSnap, [this] { OnSnap(); });
    Bind(btnMirror, [this] {
        if (!GameEditorManager::Instance()->PlaceMirror()) Say("Select an actor to mirror");
    });
    Bind(btnPoint, [this] {
        if (!GameEditorManager::Instance()->PlacePointSymmetric())
            Say("Select an actor to place its point-symmetric counterpart");
    });
    Bind(btnPlay, [this] { OnPlay(); });
    Bind(btnLineTest, [this] { OnLineTest(); });
    // The event reports only later changes, so an actor already being edited is shown by hand.
    ShowEdited(manager->nowEditorActor.Get());
}

void GameEditorUI::OnDisable() {
    for (auto& [button, id] : _bound) {
        if (engine::Button* b = button.Get()) b->onClick.Remove(id);
    }
    _bound.clear();
    if (GameEditorManager::IsInited())
        GameEditorManager::Instance()->OnEditorActorChanged.Remove(_changedSub);
    _changedSub = 0;
}

void GameEditorUI::Update() {
    auto& input = engine::Engine::Get().input();
    // One field takes the typing: the one pressed last.
    engine::InputField* fields[] = {inputLevel, inputPower, inputAIBeginWaitTime};
    for (engine::InputField* field : fields) {
        // After a press on a second field both can be focused for a moment; the one that differs
        // from _lastFocused is the newer, and the others lose focus.
        if (field && field->isFocused() && field != _lastFocused) {
            for (engine::InputField* other : fields) {
                if (other && other != field) other->Blur();
            }
            _lastFocused = field;
        }
    }
    // A key typed into a field is the field's.
    for (engine::InputField* field : fields) {
        if (field && field->isFocused()) return;
    }
    // Forgotten once no field has focus, so going back to the same field counts as a new press.
    _lastFocused = nullptr;
    // Reached only while no field is focused, so deleting a character does not delete the actor.
    if (input.GetKeyDown(static_cast<int>(engine::KeyCode::Delete)))
        GameEditorManager::Instance()->DeleteEditorActor();
}

void GameEditorUI::Say(const std::string& message) {
    if (textStatus) textStatus->text = message;
}

const std::string& GameEditorUI::Status() const {
    // Static because a reference is returned, so the empty fallback must outlive the call.
    static const std::string none;
    return textStatus ? textStatus->text : none;
}

// Null resets the panel to its empty state. Otherwise the actor's data is shown, with an owner or
// AI value outside the dropdown's range shown as entry 0.
void GameEditorUI::ShowEdited(GameActorEditor* a) {
    if (!a) {
        if (textItemName) textItemName->text = "";
        if (textItemID) textItemID->text = "";
        if (dropdownGroup) {
            dropdownGroup->SetValue(0);
            dropdownGroup->interactable = true;
        }
        if (dropdownAI) {
            dropdownAI->SetValue(0);
            dropdownAI->interactable = true;
        }
        if (inputPower) inputPower->SetText("0");
        if (inputAIBeginWaitTime) inputAIBeginWaitTime->SetText("0");
        return;
    }
    const ActorData& d = *a->ownActorData;
    if (textItemName) textItemName->text = a->actorName;
    if (textItemID) textItemID->text = "ID " + std::to_string(d.actorID);
    const int group = static_cast<int>(d.actorGroupType);
    const int ai = static_cast<int>(d.actorAIType);
    if (dropdownGroup) {
        dropdownGroup->SetValue(group >= 0 && group < 5 ? group : 0);
        // The panel does not let the owner of a placed actor be changed; OnChange passes on the
        // value shown.
        dropdownGroup->interactable = false;
    }
    if (dropdownAI) {
        dropdownAI->SetValue(ai >= 0 && ai < 3 ? ai : 0);
        // The AI can be chosen only for readable actors not owned by the player. With owner None
        // an AI must already be set: None with ZDCJ is editable, None with None is locked.
        dropdownAI->interactable =
            !a->keptAsRead && d.actorGroupType != ActorGroupType::Player &&
            !(d.actorGroupType == ActorGroupType::None && d.actorAIType == ActorAIType::None);
    }
    if (inputPower) inputPower->SetText(std::to_string(d.level));
    if (inputAIBeginWaitTime) inputAIBeginWaitTime->SetText(StringFormat("{0}", d.beginWaitTime));
}

std::optional<int> GameEditorUI::ParsedLevel() const {
    if (!inputLevel) return std::nullopt;
    auto v = ParseWhole(inputLevel->text());
    // The range is checked on the long long, before the cast to int could lose digits.
    if (!v || *v < 1 || *v > GameConst::MaxLevelID) return std::nullopt;
    return static_cast<int>(*v);
}

// The manager is touched only after the file was read and parsed, so a failed load leaves the
// level and the input as they were.
bool GameEditorUI::LoadLevelNumber(int n) {
    const fs::path file = LevelFilePath(levelsDir, n);
    auto text = engine::ReadWholeFile(file);
    if (!text) {
        Say(StringFormat("Level {0}: no level file {1}", n, file.string()));
        return false;
    }
    std::string error;
    auto level = ReadEditorLevel(*text, file.string(), error);
    if (!level) {
        Say("Not loaded: " + error);
        return false;
    }
    GameEditorManager::Instance()->LoadEditorLevel(*level);
    // A positive id stored in the file wins over the number asked for: if the file for 7 holds id
    // 12, the input shows 12 and the next save goes to 12.
    const int shown = level->levelID > 0 ? level->levelID : n;
    if (inputLevel) inputLevel->SetText(std::to_string(shown));
    int kept = 0;
    for (GameActorEditor* a : GameEditorManager::Instance()->PlacedActors()) kept += a->keptAsRead;
    Say(StringFormat("Loaded level {0}: {1} actors", shown, level->records.size()) +
        (kept ? StringFormat(", {0} kept as read (no palette entry or a bad field)", kept)
              : std::string()));
    Tessel::Log::InfoFormat("Editor loaded level {0} from {1}", shown, file.string());
    return true;
}

namespace {
// The range is spelled out here while ParsedLevel checks GameConst::MaxLevelID, so the two must be
// changed together.
const char* const LevelInputHint = "the level input wants a level number from 1 to 100";
}

void GameEditorUI::OnLoad() {
    auto n = ParsedLevel();
    if (!n) {
        Say(std::string("Not loaded: ") + LevelInputHint);
        return;
    }
    LoadLevelNumber(*n);
}

void GameEditorUI::OnLast() {
    auto n = ParsedLevel();
    if (!n) {
        Say(std::string("Not loaded: ") + LevelInputHint);
        return;
    }
    // Steps from the number in the input, which need not be the level on the map. At level 1
    // nothing happens and the status text stays.
    if (*n - 1 > 0) LoadLevelNumber(*n - 1);
}

void GameEditorUI::OnNext() {
    auto n = ParsedLevel();
    if (!n) {
        Say(std::string("Not loaded: ") + LevelInputHint);
        return;
    }
    if (*n + 1 <= GameConst::MaxLevelID) LoadLevelNumber(*n + 1);
}

void GameEditorUI::OnClear() {
    GameEditorManager::Instance()->ClearLevelObjs();
}

void GameEditorUI::OnChange() {
    GameEditorManager* manager = GameEditorManager::Instance();
    GameActorEditor* edited = manager->nowEditorActor.Get();
    if (!edited) {
        Say("Select an actor to change");
        return;
    }
    if (edited->keptAsRead) {
        Say("A kept record can only be moved or deleted");
        return;
    }
    // Text that does not parse counts as 0, which passes the lower limits below, so an emptied
    // field sets the power or the wait to 0.
    const long long power = inputPower ? ParseWhole(inputPower->text()).value_or(0) : 0;
    const float wait =
        inputAIBeginWaitTime ? ParseFloat(inputAIBeginWaitTime->text()).value_or(0.f) : 0.f;
    // Barriers share one fixed limit; other actors bring their own in levelMax.
    const int cap =
        edited->ownActorData->IsBarrier() ? LevelLimits::MaxPower : edited->ownActorData->levelMax;
    if (power < 0 || power > cap) {
        Say(StringFormat("Not changed: power {0} is outside 0..{1}", power, cap));
        return;
    }
    if (wait < 0 || wait > LevelLimits::MaxWaitSeconds) {
        Say(StringFormat("Not changed: the wait {0} s is outside 0..{1} s", wait,
                         LevelLimits::MaxWaitSeconds));
        return;
    }
    const auto group = static_cast<ActorGroupType>(dropdownGroup ? dropdownGroup->value() : 0);
    const auto ai = static_cast<ActorAIType>(dropdownAI ? dropdownAI->value() : 0);
    // The checks come before this call, because it stores an undo step and writes the values
    // unchecked.
    manager->ChangeEditorActor(group, ai, static_cast<int>(power), wait);
    Tessel::Log::InfoFormat("ChangeEditorActor actorID:{0},level:{1},beginWaitTime:{2}",
                            edited->ownActorData->actorID, power, wait);
    // ChangeEditorActor fires no event, so the panel is refreshed here; a power typed as "007"
    // then reads "7".
    ShowEdited(edited);
    Say(StringFormat("Changed actor {0}", edited->ownActorData->actorID));
}

// Without a valid level number the text gets number 0; OnSave and OnPlay check the number before
// they call this.
std::string GameEditorUI::LevelText() {
    return EditorLevelText(ParsedLevel().value_or(0),
                           GameEditorManager::Instance()->GetAllRecords());
}

void GameEditorUI::OnSave() {
    auto n = ParsedLevel();
    if (!n) {
        Say(std::string("Not saved: ") + LevelInputHint);
        return;
    }
    const std::string text = LevelText();
    std::string error;
    if (!SaveLevelFile(levelsDir, *n, text, error)) {
        Say("Not saved: " + error);
        Tessel::Log::Error("Editor: " + error);
        return;
    }
    const fs::path file = LevelFilePath(levelsDir, *n);
    Tessel::Log::InfoFormat("Save level {0} to {1}", *n, file.string());
    std::string shown = StringFormat("Saved level {0}", *n);
    if (checkLevel) {
        // Runs on the file just written, so its findings are only reported: the save stands even
        // when problems are found.
        const LevelCheckOutcome check = checkLevel(file);
        if (!check.ran) {
            shown += "; not checked";
        } else if (check.passed) {
            shown += "; leveltool check: passes";
        } else {
            shown += StringFormat("; leveltool check: {0} problem(s)", check.lines.size());
        }
        // The first few lines fit the panel; the rest are in the log.
        for (std::size_t i = 0; i < check.lines.size() && i < 3; ++i)
            shown += "\n" + check.lines[i];
        for (const auto& line : check.lines) Tessel::Log::Info("leveltool check: " + line);
    }
    Say(shown);
}

void GameEditorUI::OnPlay() {
    auto n = ParsedLevel();
    if (!n) {
        Say(std::string("Not played: ") + LevelInputHint);
        return;
    }
    if (GameEditorManager::Instance()->PlacedActors().empty()) {
        Say("Not played: the level is empty");
        return;
    }
    // Hands over the level as it stands on the map, so unsaved changes are played too.
    if (playLevel) playLevel(*n, LevelText());
}

void GameEditorUI::OnLineTest() {
    if (!lineTest) return;
    // The mode is kept in the object's active flag alone; the actors and the palette get the
    // opposite state.
    const bool on = !lineTest->gameObject().activeSelf();
    lineTest->gameObject().SetActive(on);
    // While lines are tried, presses on the map do not pick actors.
    GameEditorManager* manager = GameEditorManager::Instance();
    if (manager->actorInstanceRoot) manager->actorInstanceRoot->SetActive(!on);
    if (manager->paletteRoot) manager->paletteRoot->SetActive(!on);
    Say(on ? "Line test: drag on the map to draw a line" : "Line test off");
}

void GameEditorUI::OnSnap() {
    GameEditorManager* manager = GameEditorManager::Instance();
    // Actors already placed stay where they are; the setting takes effect with the next drag
    // movement.
    manager->snapToGrid = !manager->snapToGrid;
    if (auto* label =
            btnSnap ? btnSnap->gameObject().GetComponentInChildren<engine::Text>() : nullptr)
        label->text = manager->snapToGrid ? "Snap: on" : "Snap: off";
    Say(manager->snapToGrid ? StringFormat("Snapping to a {0} grid", GameEditorManager::GridStep)
                            : std::string("Snapping off"));
}
