#pragma once
#include <memory>

#include "app/VeySystem.h"
#include "engine/Event.h"
#include "framework/PersistenceData.h"

// The persisted number of the level to play next, and what happens on a win or a loss.
class LevelSystem : public VeySystem {
public:
    void Init() override;
    void Destroy() override {}

    // The highest level number a player can reach (and --level can name); level
    // files repeat from 50 on, so this only keeps the count from overflowing.
    static constexpr int MaxLevelNumber = 1000000;

    PersistenceData<int>& LevelID() { return *_levelID; }
    void PassLevel();
    void FailLevel();
    // A win whose level number has not moved on yet (it moves a second after the win)
    // moves it now; true when it did. For a game that is closing.
    bool SettlePendingPass();

    // A battle is decided, with the level just played and true for a win; raised
    // first, before the battle settles (analytics count the stage here).
    engine::Event<int, bool> OnLevelDecided;
    // Raised when a battle is decided: true for a win.
    engine::Event<bool> OnLevelResult;
    // The result is due on screen: a second after a win, once the level number has
    // moved on, and at once after a loss. The result dialogs open here.
    engine::Event<bool> OnShowResult;

private:
    bool AlreadyDecided() const;
    void MoveOn();
    std::unique_ptr<PersistenceData<int>> _levelID;
    bool _passPending = false;
};
