#pragma once
#include <vector>

#include "app/VeySystem.h"
#include "battle/LineModel.h"

class GameActor;
#include "engine/Event.h"

// Every line of the battle, and the rules for laying, replacing and cutting them.
class LineSystem : public VeySystem {
public:
    void Init() override {}
    void Destroy() override {}

    const std::vector<LineModelPtr>& AllLines() const { return _allLines; }
    void SetAllLines(std::vector<LineModelPtr> lines) { _allLines = std::move(lines); }

    // Number of lines whose begin building belongs to the player.
    engine::Event<int> OnPlayerLineChanged;
    // Every line as it is laid and as it is broken (for reports and the tutorial).
    engine::Event<const LineModelPtr&> OnLineAdded;
    engine::Event<const LineModelPtr&> OnLineBroken;

    void AddLine(const LineModelPtr& newLineModel);
    bool HasSameLine(const LineModel& newLineModel) const;
    void BreakLine(const LineModelPtr& lineModel);
    void BreakLines(std::vector<LineModelPtr> lineModels);
    void BreakAllLines();
    bool CheckLineViable(engine::Vec3 beginPos, engine::Vec3 endPos) const;
    void CheckLineCrossAndBreak(engine::Vec3 beginPos, engine::Vec3 endPos);
    // Draws lines with an opposite partner as halves, the rest whole.
    void CheckAndRefreshLine();
    void CheckPlayerLineCount();
    // Breaks every line that begins or ends at an actor whose object is going away.
    void ForgetActor(const GameActor* actor);
    int PlayerLineCount() const;

private:
    std::vector<LineModelPtr> _allLines;
};
