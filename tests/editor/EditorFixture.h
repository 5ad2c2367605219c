#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "TestWorld.h"
#include "editor/EditorScene.h"
#include "engine/Math.h"

class GameActorEditor;
namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The editor scene on the fake clock with a levels folder of its own, driven the way a
// designer drives it: presses, drags and taps on the panel.
class EditorFixture {
public:
    // `checker`: what a save's check answers (none: no check).
    explicit EditorFixture(LevelChecker checker = nullptr);
    ~EditorFixture();

    TestWorld& world() { return *_world; }
    const std::filesystem::path& levels() const { return _levels; }
    GameEditorManager& manager();
    GameEditorUI& ui();

    // Writes a level file into the levels folder.
    void WriteLevel(int n, const std::string& text);
    std::string ReadLevel(int n) const;

    // A press and release on a panel control.
    void Tap(engine::Component* control);
    // A press at `from` on the map, moved to `to` and released there (map units).
    void Drag(engine::Vec2 from, engine::Vec2 to);
    // Types into a field: a tap on it, the text replacing what it held.
    void Type(engine::Component* field, const std::string& text);
    void Key(int key);
    void Steps(int frames = 2);

    // The palette entry for that type and owner, and where it sits.
    GameActorEditor* Entry(int type, int owner);
    engine::Vec2 At(GameActorEditor* actor);
    // Drags a new actor out of the palette onto the map.
    GameActorEditor* Place(int type, int owner, engine::Vec2 to);

private:
    std::unique_ptr<TestWorld> _world;
    std::filesystem::path _levels;
    std::unique_ptr<TempDir> _dir;
};
