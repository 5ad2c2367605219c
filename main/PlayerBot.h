#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/LineSystem.h"

namespace engine {
class GestureQueue;
}
class LineModel;

// A player that plays by itself through the same gestures a person makes. Each
// decision it looks at the whole map: it defends buildings that are about to fall
// (a line back at the attacker, or reinforcements), cuts lines that no longer pay,
// and lays the line that captures something soonest, avoiding tower fire. The
// engine's random generator varies its timing and close choices, so seeds differ
// the way two people do.
class PlayerBot {
public:
    static constexpr double ThinkInterval = 0.4;  // seconds of battle time between decisions

    // Called once per frame with the battle time; queues at most one gesture per decision.
    void Update(double battleSeconds, engine::GestureQueue& gestures);

private:
    struct Seen {
        std::weak_ptr<LineModel> line;
        const LineModel* at = nullptr;  // the line itself, read only while `line` holds
        double since = 0;
    };
    double LineAge(const std::shared_ptr<LineModel>& line) const;
    void Observe(double battleSeconds);

    double _nextThink = -1;  // not yet started
    double _now = 0;
    std::vector<Seen> _seen;               // when each standing line was first seen, for hysteresis
    LineBlockers _blockers;                // the map's obstacles, taken again at each decision
    const LineSystem* _linesOf = nullptr;  // whose lines the last full look saw
    std::uint64_t _linesAt = 0;            // and their LinesChanged then
};
