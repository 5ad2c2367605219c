#pragma once
#include <string>

#include "engine/Event.h"

namespace engine {
class Engine;
}

// Plays level after level in the "Game" scene for a windowed run, standing in for the
// loading, ready and result screens until they exist: the battle starts at once, and
// two seconds after a win or a loss the next level (or the same one again) is readied.
class PlaySession {
public:
    static constexpr float NextLevelDelay = 2.f;

    explicit PlaySession(engine::Engine& engine);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Opens the "Game" scene at the stored level. False with `error` on a broken install.
    bool Start(std::string& error);
    // Seconds of game time since the battle of this level began.
    double BattleSeconds() const;
    int LevelsStarted() const { return _levelsStarted; }

private:
    void OnFrame();
    void OnResult(bool won);

    engine::Engine& _engine;
    engine::EventId _frameHook = 0;
    engine::EventId _resultHook = 0;
    double _battleStart = 0;
    int _levelsStarted = 0;
};
