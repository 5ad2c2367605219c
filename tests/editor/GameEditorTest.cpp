// The level editor driven by presses, drags and taps on the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "EditorFixture.h"
#include "app/App.h"
#include "battle/LevelSystem.h"
#include "editor/EditorLevelFile.h"
#include "editor/GameActorEditor.h"
#include "editor/LineTest.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/KeyCode.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Plain ints, because the fixture's Entry and Place take ints and cast them. They are also the
// numbers in the level files: TwoCamps writes type 0 with owners 1 and 2.
constexpr int Camp = 0, Tower = 1, Barrier_Stone = 40;
constexpr int None = 0, Player = 1, AI_A = 2;

// Two camps; the file's levelID is its number.
std::string TwoCamps(int n) {
    // The ids 7 and 42 leave gaps on purpose for the tests: a new id that filled a gap would
    // differ from one that follows the highest.
    return R"({
 "levelID": )" +
           std::to_string(n) + R"(,
 "levelActorDatas": [
  {"actorID": 7, "actorType": 0, "actorGroupType": 1, "actorAIType": 0, "level": 10, "beginWaitTime": 0, "actorPos": [0, -2.5, 0], "levelMax": 64},
  {"actorID": 42, "actorType": 0, "actorGroupType": 2, "actorAIType": 1, "level": 12, "beginWaitTime": 1.5, "actorPos": [0, 2.5, 0], "levelMax": 64}
 ]
})";
}

// The ids come in the order of PlacedActors, so comparing the whole vector checks the order as
// well.
std::vector<int> Ids(GameEditorManager& m) {
    std::vector<int> ids;
    for (auto* a : m.PlacedActors()) ids.push_back(a->ownActorData->actorID);
    return ids;
}

TEST(GameEditor, PaletteEntryPressedTwiceGivesTwoActorsWithTheirOwnIds) {
    EditorFixture ed;
    GameActorEditor* entry = ed.Entry(Camp, Player);
    ASSERT_NE(entry, nullptr);
    const engine::Vec2 at = ed.At(entry);
    // A drag from a point to itself is a press and release in place; on a palette entry that is
    // enough to make an actor.
    ed.Drag(at, at);
    ed.Drag(at, at);
    const auto placed = ed.manager().PlacedActors();
    ASSERT_EQ(placed.size(), 2u);
    // Not dragged onto the map, each lands in its middle.
    EXPECT_EQ(ed.At(placed[1]), (engine::Vec2{0, 0}));
    EXPECT_NE(placed[0]->ownActorData->actorID, 0);
    EXPECT_NE(placed[1]->ownActorData->actorID, 0);
    EXPECT_NE(placed[0]->ownActorData->actorID, placed[1]->ownActorData->actorID);
    // Each is a record of its own, not the palette's.
    EXPECT_NE(placed[0]->ownActorData, placed[1]->ownActorData);
    EXPECT_NE(placed[0]->ownActorData, entry->ownActorData);
    // Placing must not write the new id back into the palette's record, or later copies would
    // start from it.
    EXPECT_EQ(entry->ownActorData->actorID, 0);
    EXPECT_EQ(ed.manager().editorActors.size(), 25u);
}

TEST(GameEditor, DraggingFromThePaletteSnapsToTheGridAndTheToggleLetsGo) {
    EditorFixture ed;
    GameActorEditor* a = ed.Place(Camp, Player, {1.13f, 2.07f});
    ASSERT_NE(a, nullptr);
    // The expected values fit a grid step of 0.25: 1.13 is 4.52 steps and rounds to 5, giving
    // 1.25, while 2.07 is 8.28 steps and rounds to 8, giving 2.
    EXPECT_NEAR(ed.At(a).x, 1.25f, 1e-4);
    EXPECT_NEAR(ed.At(a).y, 2.0f, 1e-4);
    EXPECT_TRUE(
        ed.world().Logged(engine::LogType::Log, "OnEditorActorPointerDownAction gameActor:"));
    ed.Tap(ed.ui().btnSnap);
    ed.Drag(ed.At(a), {-1.13f, 0.41f});
    // Without snapping, nothing rounds away the small error of the drag, so the tolerance is wider
    // than for the snapped positions.
    EXPECT_NEAR(ed.At(a).x, -1.13f, 0.02);
    EXPECT_NEAR(ed.At(a).y, 0.41f, 0.02);
    // A press that does not move picks the actor and leaves it off the grid.
    ed.Tap(ed.ui().btnSnap);
    // Read back rather than written as numbers, since the free drag lands only near its target and
    // the next check is for exact equality.
    const engine::Vec2 off = ed.At(a);
    ed.Drag(off, off);
    EXPECT_EQ(ed.At(a), off);
    // Held away from its middle, it moves by what the finger moved, then snaps.
    ed.Drag({off.x + 0.2f, off.y + 0.1f}, {off.x + 1.4f, off.y + 1.3f});
    // The finger moves by 1.2 on both axes: -1.13 becomes 0.07 and snaps to 0, and 0.41 becomes
    // 1.61 and snaps to 1.5. Had the actor jumped to the finger instead, it would have ended
    // elsewhere.
    EXPECT_NEAR(ed.At(a).x, -0.0f, 1e-4);
    EXPECT_NEAR(ed.At(a).y, 1.5f, 1e-4);
    EXPECT_EQ(ed.manager().PlacedActors().size(), 1u);
}

TEST(GameEditor, LoadedRecordsKeepTheirIdsAndAFreshPlacementGetsANewOne) {
    EditorFixture ed;
    ed.WriteLevel(3, TwoCamps(3));
    ed.Type(ed.ui().inputLevel, "3");
    ed.Tap(ed.ui().btnLoad);
    EXPECT_EQ(Ids(ed.manager()), (std::vector<int>{7, 42}));
    ed.Place(Camp, None, {1.5f, 0});
    // The new id is one above the highest loaded id, 42; the unused numbers below it are not
    // filled.
    EXPECT_EQ(Ids(ed.manager()), (std::vector<int>{7, 42, 43}));
    // The panel shows the pressed actor's values.
    ed.Drag({0, 2.5f}, {0, 2.5f});
    EXPECT_EQ(ed.ui().textItemID->text, "ID 42");
    // The dropdown's index is compared with the owner number directly, so its options must stay in
    // the order of the owner values.
    EXPECT_EQ(ed.ui().dropdownGroup->value(), AI_A);
    EXPECT_EQ(ed.ui().dropdownAI->value(), 1);
    EXPECT_EQ(ed.ui().inputPower->text(), "12");
    EXPECT_EQ(ed.ui().inputAIBeginWaitTime->text(), "1.5");
    EXPECT_FALSE(ed.ui().dropdownGroup->interactable);
    EXPECT_TRUE(ed.ui().dropdownAI->interactable);
    ed.Drag({0, -2.5f}, {0, -2.5f});
    EXPECT_FALSE(ed.ui().dropdownAI->interactable);  // the player's building has no AI
}

// Each case gets an editor of its own with level 1 loaded, types its input and presses one button.
// The status must then hold the given words, while the placed actors, the file on disk and the
// typed text stay as they were.
TEST(GameEditor, BadLevelInputsSayWhyAndChangeNothing) {
    struct Case {
        const char* input;
        void (*press)(EditorFixture&);
        const char* said;
    };
    // "2x" begins with a digit, so a parser that stopped at the first bad character would save
    // level 2. "9" is a proper number without a file. In the last case the expected status is the
    // one left by the first load.
    const Case cases[] = {
        {"abc", [](EditorFixture& e) { e.Tap(e.ui().btnLoad); }, "level number"},
        {"2x", [](EditorFixture& e) { e.Tap(e.ui().btnSave); }, "Not saved"},
        {"9", [](EditorFixture& e) { e.Tap(e.ui().btnLoad); }, "no level file"},
        {"0", [](EditorFixture& e) { e.Tap(e.ui().btnNext); }, "level number"},
        // Previous on level 1 does nothing at all.
        {"1", [](EditorFixture& e) { e.Tap(e.ui().btnLast); }, "Loaded level 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EditorFixture ed;
        ed.WriteLevel(1, TwoCamps(1));
        ed.Type(ed.ui().inputLevel, "1");
        ed.Tap(ed.ui().btnLoad);
        const EditorSnapshot before = ed.manager().Snapshot();
        const std::string file = ed.ReadLevel(1);
        ed.Type(ed.ui().inputLevel, c.input);
        c.press(ed);
        EXPECT_NE(ed.ui().Status().find(c.said), std::string::npos) << ed.ui().Status();
        EXPECT_TRUE(ed.manager().Snapshot() == before);
        EXPECT_EQ(ed.ReadLevel(1), file);
        // Neither a refused load nor a refused save may leave a new file behind.
        EXPECT_FALSE(fs::exists(ed.levels() / "9.json"));
        EXPECT_EQ(ed.ui().inputLevel->text(), c.input);
    }
}

TEST(GameEditor, SaveThenLoadGivesTheSameLevelAndShowsTheCheck) {
    // Declared before the editor because the checker holds a reference to it, and so it also
    // outlives the editor.
    std::vector<fs::path> checked;
    EditorFixture ed([&](const fs::path& file) {
        checked.push_back(file);
        return LevelCheckOutcome{true, false, {"actor 2: reachable: no chain of viable lines"}};
    });
    ed.Type(ed.ui().inputLevel, "5");
    ed.Place(Camp, Player, {0, -3});
    ed.Place(Tower, AI_A, {1.5f, 3});
    // The tower just placed is still the edited actor, so the typed power and wait time go to it
    // once the change button is tapped.
    ed.Type(ed.ui().inputPower, "31");
    ed.Type(ed.ui().inputAIBeginWaitTime, "2.5");
    ed.Tap(ed.ui().btnChange);
    ed.Place(Barrier_Stone, None, {-1, 0.5f});
    const EditorSnapshot made = ed.manager().Snapshot();
    ed.Tap(ed.ui().btnSave);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0], ed.levels() / "5.json");
    EXPECT_NE(ed.ui().Status().find("Saved level 5"), std::string::npos);
    // A finding of the check is shown beside the success message; it does not stop the save.
    EXPECT_NE(ed.ui().Status().find("actor 2: reachable"), std::string::npos);

    const std::string text = ed.ReadLevel(5);
    std::string error;
    auto read = ReadEditorLevel(text, "5.json", error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->levelID, 5);
    ASSERT_EQ(read->records.size(), 3u);
    // Records are saved in the order of placement, so index 1 is the tower.
    EXPECT_EQ(read->records[1].data->level, 31);
    EXPECT_FLOAT_EQ(read->records[1].data->beginWaitTime, 2.5f);
    EXPECT_EQ(read->records[1].data->actorPos, (engine::Vec3{1.5f, 3, 0}));
    EXPECT_NE(text.find("\"actorPos\": [1.5, 3, 0]"), std::string::npos) << text;

    ed.Tap(ed.ui().btnClear);
    EXPECT_TRUE(ed.manager().PlacedActors().empty());
    ed.Tap(ed.ui().btnLoad);
    EditorSnapshot loaded = ed.manager().Snapshot();
    EditorSnapshot expected = made;
    // Which actor is being edited is not part of the level file, so it is levelled out before the
    // comparison.
    expected.editedID = loaded.editedID = 0;
    // The loaded records carry what was read: compare what a save writes.
    for (auto& r : expected.records) r.raw = json::object();
    for (auto& r : loaded.records) r.raw = json::object();
    EXPECT_TRUE(loaded == expected);
    // Saving what was just loaded must give the same bytes, so repeated loading and saving does
    // not make the file drift.
    ed.Tap(ed.ui().btnSave);
    EXPECT_EQ(ed.ReadLevel(5), text);
}

TEST(GameEditor, UndoAndRedoRestoreExactStates) {
    EditorFixture ed;
    ed.WriteLevel(2, TwoCamps(2));
    ed.Type(ed.ui().inputLevel, "2");
    // states[i] is the editor after i edits. The first snapshot is taken before the load, which
    // makes loading a level a step that can be undone too.
    std::vector<EditorSnapshot> states{ed.manager().Snapshot()};
    auto edit = [&](auto&& f) {
        f();
        states.push_back(ed.manager().Snapshot());
    };
    edit([&] { ed.Tap(ed.ui().btnLoad); });
    edit([&] { ed.Place(Camp, None, {1, 1}); });
    // This picks up actor 42 and leaves it as the edited one, so the power change that follows
    // applies to it.
    edit([&] { ed.Drag({0, 2.5f}, {-1.5f, 3}); });
    edit([&] {
        ed.Type(ed.ui().inputPower, "20");
        ed.Tap(ed.ui().btnChange);
    });
    edit([&] { ed.Tap(ed.ui().btnMirror); });
    edit([&] { ed.Key(static_cast<int>(engine::KeyCode::Delete)); });
    edit([&] { ed.Tap(ed.ui().btnClear); });
    // A press that moves nothing is no step.
    ed.Place(Camp, Player, {0, 0});
    states.push_back(ed.manager().Snapshot());
    ed.Drag({0, 0}, {0, 0});
    // Seven edits and the last placement make nine states and eight steps. A press in place or
    // typing into a field that counted as a step would raise the number.
    ASSERT_EQ(ed.manager().UndoCount(), states.size() - 1);

    // The index is unsigned, so the loop stops at 0 and i - 1 cannot wrap around.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ed.Tap(ed.ui().btnUndo);
        EXPECT_TRUE(ed.manager().Snapshot() == states[i - 1]) << "undo to state " << i - 1;
    }
    ed.Tap(ed.ui().btnUndo);
    EXPECT_NE(ed.ui().Status().find("Nothing to undo"), std::string::npos);
    for (std::size_t i = 1; i < states.size(); ++i) {
        ed.Tap(ed.ui().btnRedo);
        EXPECT_TRUE(ed.manager().Snapshot() == states[i]) << "redo to state " << i;
    }
    // A new edit after an undo drops the steps that were undone.
    ed.Tap(ed.ui().btnUndo);
    // The undo has left one step to redo; this placement must discard it, or redo would apply a
    // state that does not follow from the current one.
    ed.Place(Tower, None, {2, -1});
    ed.Tap(ed.ui().btnRedo);
    EXPECT_NE(ed.ui().Status().find("Nothing to redo"), std::string::npos);
}

TEST(GameEditor, AFailedSaveLeavesTheOldFileAsItWas) {
    {
        // The block ends this editor before the next one is built. Both use the same static
        // instances, and building or destroying a fixture resets them.
        EditorFixture ed;
        ed.WriteLevel(4, TwoCamps(4));
        ed.Type(ed.ui().inputLevel, "4");
        ed.Tap(ed.ui().btnLoad);
        ed.Place(Camp, None, {1, 1});
        // The temporary file cannot be made where a folder of its name stands.
        fs::create_directory(ed.levels() / "4.json.tmp");
        ed.Tap(ed.ui().btnSave);
        EXPECT_NE(ed.ui().Status().find("Not saved"), std::string::npos) << ed.ui().Status();
        // Compared with the full old text: the camp added since the load must not have reached the
        // file.
        EXPECT_EQ(ed.ReadLevel(4), TwoCamps(4));
    }
    // A levels folder that is gone: the message names it.
    EditorFixture gone;
    fs::remove_all(gone.levels());
    gone.Place(Camp, Player, {0, 0});
    gone.Tap(gone.ui().btnSave);
    EXPECT_NE(gone.ui().Status().find("does not exist"), std::string::npos);
    // The save must not create the missing folder again by itself.
    EXPECT_FALSE(fs::exists(gone.levels()));
}

TEST(GameEditor, RecordsWithoutAPaletteEntryAreShownAndKeptInTheSave) {
    EditorFixture ed;
    // The first record lacks several fields that TwoCamps writes and still loads as an ordinary
    // actor. The other three must survive a save: one has an extra "note" field, and one has text
    // where the level number belongs.
    const json odd = json::parse(R"([
      {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 10, "actorPos": [0, -2, 0]},
      {"actorID": 2, "actorType": 7, "actorGroupType": 1, "level": 10, "actorPos": [1, 1, 0], "note": "x"},
      {"actorID": 3, "actorType": 40, "actorGroupType": 3, "level": 0, "actorPos": [-1, 1, 0]},
      {"actorID": 4, "actorType": 0, "actorGroupType": 9, "level": "ten", "actorPos": [2, 2, 0]}
    ])");
    ed.WriteLevel(6, json{{"levelID", 6}, {"levelActorDatas", odd}}.dump());
    ed.Type(ed.ui().inputLevel, "6");
    ed.Tap(ed.ui().btnLoad);
    const auto placed = ed.manager().PlacedActors();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_FALSE(placed[0]->keptAsRead);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(placed[i]->keptAsRead);
        EXPECT_TRUE(placed[i]->fallbackLook->activeInHierarchy());
    }
    EXPECT_NE(ed.ui().Status().find("3 kept as read"), std::string::npos);
    // A kept record moves with the designer and stays as it was otherwise.
    ed.Drag({1, 1}, {1.5f, 0.5f});
    ed.Tap(ed.ui().btnSave);
    const json saved = json::parse(ed.ReadLevel(6));
    ASSERT_EQ(saved["levelActorDatas"].size(), 4u);
    // The position is the one field that may differ, so "note" has to come through too. 1.5 and
    // 0.5 both lie on the 0.25 grid, so snapping leaves the drop point as it is.
    json moved = odd[1];
    moved["actorPos"] = {1.5, 0.5, 0};
    EXPECT_EQ(saved["levelActorDatas"][1], moved);
    EXPECT_EQ(saved["levelActorDatas"][2], odd[2]);
    EXPECT_EQ(saved["levelActorDatas"][3], odd[3]);
    // It cannot be changed into something the editor does not know.
    ed.Tap(ed.ui().btnChange);
    // The record dragged above is still the edited one, so the change button acts on it and is
    // refused.
    EXPECT_NE(ed.ui().Status().find("only be moved or deleted"), std::string::npos);
}

TEST(GameEditor, TowerRangeCircleScalesWithPower) {
    // The powers sit on both sides of each threshold: 9 and 10 around the first, 29 and 30 around
    // the second. The scale grows by 1 at each threshold and stays level between them.
    const std::pair<int, float> cases[] = {{9, 2.6f}, {10, 3.6f}, {29, 3.6f}, {30, 4.6f}};
    EditorFixture ed;
    GameActorEditor* tower = ed.Place(Tower, Player, {0, 0});
    ASSERT_NE(tower->attackRangeObj, nullptr);
    for (auto [power, scale] : cases) {
        // The tower remains the edited actor through the loop, so each power is applied to the
        // same circle, which must follow without the tower being placed again.
        ed.Type(ed.ui().inputPower, std::to_string(power));
        ed.Tap(ed.ui().btnChange);
        EXPECT_TRUE(tower->attackRangeObj->activeInHierarchy());
        EXPECT_FLOAT_EQ(tower->attackRangeObj->transform().LocalScale().x, scale) << power;
    }
    // The palette's tower shows no circle.
    EXPECT_FALSE(ed.Entry(Tower, Player)->attackRangeObj->activeSelf());
}

TEST(GameEditor, MirrorAndPointSymmetryPlaceTheCounterpart) {
    EditorFixture ed;
    ed.Place(Camp, Player, {1.5f, -3});
    ed.Type(ed.ui().inputPower, "15");
    ed.Tap(ed.ui().btnChange);
    ed.Tap(ed.ui().btnMirror);
    // Picks the original again before the second copy is made. Starting from the mirrored camp at
    // (-1.5, -3), point symmetry would give (1.5, 3) instead of the expected (-1.5, 3).
    ed.Drag({1.5f, -3}, {1.5f, -3});
    ed.Tap(ed.ui().btnPoint);
    const auto placed = ed.manager().PlacedActors();
    ASSERT_EQ(placed.size(), 3u);
    // Mirroring negates x alone, and point symmetry negates both x and y. Both copies of the
    // player's camp go to AI_A and keep its power of 15.
    const struct {
        engine::Vec2 at;
        ActorGroupType owner;
    } want[] = {{{1.5f, -3}, ActorGroupType::Player},
                {{-1.5f, -3}, ActorGroupType::AI_A},
                {{-1.5f, 3}, ActorGroupType::AI_A}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ed.At(placed[i]).x, want[i].at.x, 1e-4);
        EXPECT_NEAR(ed.At(placed[i]).y, want[i].at.y, 1e-4);
        EXPECT_EQ(placed[i]->ownActorData->actorGroupType, want[i].owner);
        EXPECT_EQ(placed[i]->ownActorData->level, 15);
    }
    EXPECT_EQ(Ids(ed.manager()), (std::vector<int>{1, 2, 3}));
}

TEST(GameEditor, DeleteKeyRemovesTheEditedActorButNotWhileTyping) {
    EditorFixture ed;
    ed.Place(Camp, Player, {0, 0});
    ed.Place(Camp, AI_A, {0, 2});
    // With the field in focus, Delete belongs to the text and both camps stay. Return ends the
    // typing, and the same key then removes the edited camp, which is the one placed last.
    ed.Tap(ed.ui().inputPower);
    ed.Key(static_cast<int>(engine::KeyCode::Delete));
    EXPECT_EQ(ed.manager().PlacedActors().size(), 2u);
    ed.Key(engine::Key::Return);
    ed.Key(static_cast<int>(engine::KeyCode::Delete));
    ASSERT_EQ(ed.manager().PlacedActors().size(), 1u);
    EXPECT_EQ(ed.manager().PlacedActors()[0]->ownActorData->actorGroupType, ActorGroupType::Player);
    // With its actor gone the panel falls back to an empty name and a power of 0, rather than
    // showing values of an actor that no longer exists.
    EXPECT_EQ(ed.ui().textItemName->text, "");
    EXPECT_EQ(ed.ui().inputPower->text(), "0");
}

TEST(GameEditor, PlayTestsInMemoryAndReturnsToTheSameEditor) {
    EditorFixture ed;
    ed.Type(ed.ui().inputLevel, "8");
    ed.Tap(ed.ui().btnPlay);
    EXPECT_NE(ed.ui().Status().find("the level is empty"), std::string::npos);
    ed.Place(Camp, Player, {0, -3});
    ed.Tap(ed.ui().btnPlay);
    // No "Game" scene is registered yet, so play is refused with a message and the editor scene
    // stays active.
    EXPECT_NE(ed.ui().Status().find("not part of this program"), std::string::npos);
    EXPECT_EQ(ed.world().world().ActiveSceneName(), EditorSceneName);
    ed.Tap(ed.ui().btnUndo);
    std::string played;
    // A small scene takes the game's place. While it is being built it loads the level text by its
    // resource name, which shows what a play-test would be given.
    ed.world().world().RegisterScene("Game", [&](engine::World&) {
        played = engine::Engine::Get().resources().LoadText("Level/8").value_or("");
    });
    ed.Type(ed.ui().inputLevel, "8");
    ed.Place(Camp, Player, {0, -3});
    ed.Place(Camp, AI_A, {0, 3});
    const EditorSnapshot before = ed.manager().Snapshot();
    const std::size_t undo = ed.manager().UndoCount();
    ed.Tap(ed.ui().btnPlay);
    EXPECT_EQ(ed.world().world().ActiveSceneName(), "Game");
    EXPECT_EQ(App::Instance().GetSystem<LevelSystem>().LevelID().Value(), 8);
    std::string error;
    auto level = ReadEditorLevel(played, "Level/8", error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->records.size(), 2u);
    // The level was read although its folder is empty, so the text came from memory and playing
    // does not save.
    EXPECT_TRUE(fs::is_empty(ed.levels()));  // nothing written

    ed.Key(engine::Key::Escape);
    EXPECT_EQ(ed.world().world().ActiveSceneName(), EditorSceneName);
    // Coming back restores the actors, the number of undo steps and the typed level number. The
    // undo below then shows that the steps still work: it takes away the second camp.
    EXPECT_TRUE(ed.manager().Snapshot() == before);
    EXPECT_EQ(ed.manager().UndoCount(), undo);
    EXPECT_EQ(ed.ui().inputLevel->text(), "8");
    ed.Tap(ed.ui().btnUndo);
    EXPECT_EQ(ed.manager().PlacedActors().size(), 1u);
}

TEST(GameEditor, LineTestDrawsWhileHeldAndLeavesTheLevelAlone) {
    EditorFixture ed;
    ed.Tap(ed.ui().btnLineTest);
    LineTest* test = ed.ui().lineTest;
    ASSERT_TRUE(test->gameObject().activeInHierarchy());
    auto* line = test->gameObject().GetComponent<engine::LineRenderer>();
    engine::GestureQueue gestures;
    // The gesture is fed by hand instead of through the fixture's Drag, because the line has to be
    // looked at on each frame while the press is held.
    gestures.Drag({-1, -1}, {1.5f, 2});
    std::size_t most = 0;
    while (gestures.Busy()) {
        gestures.FeedFrame(ed.world().engine());
        ed.world().Step();
        most = std::max(most, line->PositionCount());
    }
    ed.Steps();
    // Two points, a begin and an end, are the most the line had during the drag; after the release
    // it has none. The same drag must not have placed an actor.
    EXPECT_EQ(most, 2u);
    EXPECT_EQ(line->PositionCount(), 0u);
    EXPECT_TRUE(ed.manager().PlacedActors().empty());
    // A second tap switches the line test off, and dragging from the palette places actors again.
    ed.Tap(ed.ui().btnLineTest);
    ed.Place(Camp, Player, {0, 0});
    EXPECT_EQ(ed.manager().PlacedActors().size(), 1u);
}

}  // namespace
