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

    PersistenceData<int>& LevelID() { return *_levelID; }
    void PassLevel();
    void FailLevel();

    // Raised when a battle is decided: true for a win.
    engine::Event<bool> OnLevelResult;

private:
    bool AlreadyDecided() const;
    std::unique_ptr<PersistenceData<int>> _levelID;
};
