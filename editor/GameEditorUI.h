#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Text;
}  // namespace engine
class GameActorEditor;
class LineTest;

// What `leveltool check` said of a saved file.
struct LevelCheckOutcome {
    bool ran = false;  // false: the check could not be run (`lines` say why)
    bool passed = false;
    std::vector<std::string> lines;
};
using LevelChecker = std::function<LevelCheckOutcome(const std::filesystem::path& file)>;

// The editor's panel: level number, loading and stepping, saving with the level
// tool's verdict, the edited actor's values, undo and the designer's helpers.
class GameEditorUI : public engine::Component {
public:
    engine::InputField* inputLevel = nullptr;
    engine::Button* btnLoad = nullptr;
    engine::Button* btnSave = nullptr;
    engine::Button* btnLast = nullptr;
    engine::Button* btnNext = nullptr;
    engine::Button* btnClear = nullptr;
    engine::Text* textItemName = nullptr;
    engine::Text* textItemID = nullptr;
    engine::Dropdown* dropdownGroup = nullptr;
    engine::Dropdown* dropdownAI = nullptr;
    engine::InputField* inputPower = nullptr;
    engine::InputField* inputAIBeginWaitTime = nullptr;
    engine::Button* btnChange = nullptr;
    engine::Button* btnDeleteItem = nullptr;

    engine::Button* btnUndo = nullptr;
    engine::Button* btnRedo = nullptr;
    engine::Button* btnSnap = nullptr;
    engine::Button* btnMirror = nullptr;
    engine::Button* btnPoint = nullptr;
    engine::Button* btnPlay = nullptr;
    engine::Button* btnLineTest = nullptr;
    engine::Text* textStatus = nullptr;
    LineTest* lineTest = nullptr;

    // Where levels are read and saved, and who checks a saved one (none: no check).
    std::filesystem::path levelsDir;
    LevelChecker checkLevel;
    // Play-tests the level text as that level number; set by the scene.
    std::function<void(int levelID, const std::string& text)> playLevel;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Loads level n from the levels folder; false (with the reason shown) when there
    // is no such level or it cannot be read.
    bool LoadLevelNumber(int n);
    void Say(const std::string& message);
    const std::string& Status() const;
    // The level input as a level number (1 and up), or nothing.
    std::optional<int> ParsedLevel() const;
    // The level as the save would write it.
    std::string LevelText();

    void OnLoad();
    void OnSave();
    void OnLast();
    void OnNext();
    void OnClear();
    void OnChange();
    void OnPlay();
    void OnLineTest();
    void OnSnap();

private:
    void ShowEdited(GameActorEditor* actor);
    void Bind(engine::Button* button, std::function<void()> action);

    std::vector<std::pair<engine::Weak<engine::Button>, engine::EventId>> _bound;
    engine::EventId _changedSub = 0;
    engine::InputField* _lastFocused = nullptr;
};
