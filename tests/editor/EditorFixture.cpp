/*
 * Builds the editor scene over a temporary levels folder and turns taps, drags and keys into
 * stepped frames. The constructor resets the static state, makes the folder and the world, and
 * then registers and loads the scene with that folder and the checker. The input helpers end by
 * stepping further frames, so a test can read the outcome as soon as the call returns. Place
 * builds on the others: it finds a palette entry, drags from where it sits and returns the
 * manager's current actor.
 */
#include "EditorFixture.h"

#include <fstream>

#include "app/App.h"
#include "app/SystemGroup.h"
#include "battle/LevelSystem.h"
#include "editor/GameActorEditor.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/UIControls.h"
#include "framework/StaticReset.h"

namespace fs = std::filesystem;

EditorFixture::EditorFixture(LevelChecker checker) {
    Tessel::StaticReset::ResetAll();
    _dir = std::make_unique<TempDir>();
    _levels = fs::path(_dir->Path()) / "Level";
    fs::create_directories(_levels);
    _world = std::make_unique<TestWorld>();
    // The level number a play-test sets; the rest of the game is not built here.
    App::SetGameSystems({GameSystemEntry::Of<LevelSystem>()});
    App::Instance();
    EditorSetup setup;
    setup.levelsDir = _levels;
    setup.checkLevel = std::move(checker);
    RegisterEditorScene(_world->world(), setup);
    _world->world().LoadSceneNow(EditorSceneName);
    Steps();
}

EditorFixture::~EditorFixture() {
    // The engine shuts down and the statics are reset while the world still exists. Releasing the
    // world here, before the members go, also means it is gone before its levels folder is.
    _world->engine().Shutdown();
    Tessel::StaticReset::ResetAll();
    _world.reset();
}

GameEditorManager& EditorFixture::manager() {
    return *GameEditorManager::Instance();
}

GameEditorUI& EditorFixture::ui() {
    return *_world->world().FindObjectOfType<GameEditorUI>();
}

void EditorFixture::WriteLevel(int n, const std::string& text) {
    std::ofstream(_levels / (std::to_string(n) + ".json")) << text;
}

std::string EditorFixture::ReadLevel(int n) const {
    // A missing file reads as an empty string, so a test cannot tell it from an empty one.
    return engine::ReadWholeFile(_levels / (std::to_string(n) + ".json")).value_or("");
}

void EditorFixture::Steps(int frames) {
    for (int i = 0; i < frames; ++i) _world->Step();
}

void EditorFixture::Tap(engine::Component* control) {
    auto* rect = control->gameObject().GetComponent<engine::RectTransform>();
    const engine::Rect r = rect->WorldRect();
    const engine::Vec2 centre =
        rect->GetCanvas()->CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
    engine::GestureQueue gestures;
    gestures.TapScreen(centre);
    while (gestures.Busy()) {
        gestures.FeedFrame(_world->engine());
        _world->Step();
    }
    Steps();
}

void EditorFixture::Drag(engine::Vec2 from, engine::Vec2 to) {
    _world->Drag(from, to);
    Steps();
}

void EditorFixture::Type(engine::Component* field, const std::string& text) {
    auto* input = dynamic_cast<engine::InputField*>(field);
    Tap(field);
    // The tap comes first so that the field receives the text event; clearing it then makes the
    // text replace the old one.
    input->SetText("");
    _world->engine().input().TextEvent(text);
    Steps();
    Key(engine::Key::Return);
}

void EditorFixture::Key(int key) {
    // The key stays down for one whole step before its release.
    _world->engine().input().KeyEvent(key, true);
    _world->Step();
    _world->engine().input().KeyEvent(key, false);
    Steps();
}

GameActorEditor* EditorFixture::Entry(int type, int owner) {
    return manager().FindModel(static_cast<ActorType>(type), static_cast<ActorGroupType>(owner));
}

engine::Vec2 EditorFixture::At(GameActorEditor* actor) {
    const engine::Vec3 p = actor->gameObject().transform().Position();
    return {p.x, p.y};
}

GameActorEditor* EditorFixture::Place(int type, int owner, engine::Vec2 to) {
    Drag(At(Entry(type, owner)), to);
    return manager().nowEditorActor.Get();
}
