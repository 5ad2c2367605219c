#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "app/VeySystem.h"
#include "battle/LineModel.h"

class GameActor;
#include "engine/Event.h"
#include "engine/Math.h"

class GameActor;

// The blocking crosses of the registry's active actors, taken once for a run of
// viability tests from one building (an AI decision, a bot's look around): the
// same answers as LineSystem::CheckLineViable while no actor moves, appears or
// hides. Kept nearest the origin first, where a blocker usually stands.
class LineBlockers {
public:
    void Take(const std::vector<GameActor*>& actors, engine::Vec3 origin);
    // Room for the crosses of this many actors.
    void Reserve(std::size_t actors) { _crosses.reserve(actors); }
    bool Viable(engine::Vec3 beginPos, engine::Vec3 endPos) const;

    // One actor's cross: the horizontal and the vertical bar at z = 0, and the box of both.
    struct Cross {
        engine::Vec3 h0, h1, v0, v1;
        float loX, hiX, loY, hiY;
        float order;  // squared distance from the origin
    };
    static Cross CrossOf(const GameActor& actor);
    static bool Blocks(const Cross& cross, engine::Vec3 beginPos, engine::Vec3 endPos);

private:
    std::vector<Cross> _crosses;
    // The cross that blocked the last test: lines from one place in nearby directions
    // mostly meet the same blocker, and any blocker gives the same answer.
    mutable std::size_t _lastBlocker = 0;
};

// Every line of the battle, and the rules for laying, replacing and cutting them.
class LineSystem : public VeySystem {
public:
    void Init() override {}
    void Destroy() override {}

    const std::vector<LineModelPtr>& AllLines() const { return _allLines; }
    // Grows with every change to AllLines: the same number means the same lines.
    std::uint64_t LinesChanged() const { return _linesChanged; }
    void SetAllLines(std::vector<LineModelPtr> lines) {
        _allLines = std::move(lines);
        ++_linesChanged;
    }

    // Number of lines whose begin building belongs to the player.
    engine::Event<int> OnPlayerLineChanged;
    // Every line as it is laid and as it is broken (for reports and the tutorial).
    engine::Event<const LineModelPtr&> OnLineAdded;
    engine::Event<const LineModelPtr&> OnLineBroken;

    void AddLine(const LineModelPtr& newLineModel);
    bool HasSameLine(const LineModel& newLineModel) const;
    void BreakLine(const LineModelPtr& lineModel);
    // Breaks each of these; the list may be one that breaking edits (a building's own).
    void BreakLines(const std::vector<LineModelPtr>& lineModels);
    // Room for this many lines standing at once, so that laying them allocates nothing.
    void Reserve(std::size_t lines);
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
    // Counts changes to the list; which lines are halves is worked out again only
    // after one (a line's ends never change).
    std::uint64_t _linesChanged = 0;
    std::uint64_t _halvesAt = ~std::uint64_t{0};
    std::vector<char> _halves;  // by place in _allLines
    // (begin, end) of every line, sorted; rebuilt into kept capacity.
    std::vector<std::pair<const GameActor*, const GameActor*>> _ends;
    // Lists of lines being broken, one per nested break (breaking raises events whose
    // handlers may break more), kept with their capacity.
    std::vector<std::vector<LineModelPtr>> _batches;
    std::size_t _batchDepth = 0;
    std::vector<LineModelPtr>& TakeBatch();
    void BreakBatch();
};
