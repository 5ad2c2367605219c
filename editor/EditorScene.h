#pragma once
#include <filesystem>
#include <string>

#include "editor/GameEditorManager.h"
#include "editor/GameEditorUI.h"

namespace engine {
class World;
}

// What the editor scene needs from the program: where the levels are and who checks
// a saved one.
struct EditorSetup {
    std::filesystem::path levelsDir;
    LevelChecker checkLevel;
    int startLevel = 0;  // loaded when the editor opens (0: none)
};

inline constexpr const char* EditorSceneName = "Editor";

// Registers the "Editor" scene.
void RegisterEditorScene(engine::World& world, EditorSetup setup);

// Keeps the editor's level and history while the level is play-tested in the "Game"
// scene, and shows the way back over it.
class EditorPlayTest : public engine::Component {
public:
    engine::GameObject* backPanel = nullptr;
    EditorSnapshot level;
    GameEditorManager::History history;
    std::string levelInput;
    bool snapToGrid = true;
    bool waiting = false;  // a play-test is running or its editor not yet restored

    // Plays the level text as level `levelID`.
    static void Begin(GameEditorManager& manager, GameEditorUI& ui, int levelID,
                      const std::string& text);
    // Back to the editor at the end of the frame.
    void Back();
    // Puts the kept level back into a freshly built editor; false when none was kept.
    bool RestoreInto(GameEditorManager& manager, GameEditorUI& ui);

    void Update() override;
};
