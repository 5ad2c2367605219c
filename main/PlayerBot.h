#pragma once

namespace engine {
class GestureQueue;
}

// A player that plays by itself through the same gestures a person makes: expands to
// neutral buildings, attacks weak enemies, reinforces threatened buildings and cuts
// lines that no longer pay.
class PlayerBot {
public:
    static constexpr double ThinkInterval = 0.4;  // seconds of battle time between decisions

    // Called once per frame with the battle time; queues at most one gesture per decision.
    void Update(double battleSeconds, engine::GestureQueue& gestures);

private:
    bool TryCut(engine::GestureQueue& gestures);
    bool TryLay(engine::GestureQueue& gestures);
    double _nextThink = 0;
};
