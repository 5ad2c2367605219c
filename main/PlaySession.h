#pragma once
#include <string>

#include "engine/Event.h"

namespace engine {
class Engine;
}

// A windowed run of the game: opens the "Loading" scene, which starts the vendor SDKs
// and fades into the "Game" scene at the stored level; from there the screens lead (ready screen,
// battle, result dialogs, next level). Counts the battles begun and the seconds since the start.
class PlaySession {
public:
    explicit PlaySession(engine::Engine& engine);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // False with `error` on a broken install.
    bool Start(std::string& error);
    // Game seconds since Start.
    double Seconds() const;
    int LevelsStarted() const { return _levelsStarted; }

private:
    void OnFrame();

    engine::Engine& _engine;
    engine::EventId _frameHook = 0;
    double _startedAt = 0;
    bool _playing = false;
    int _levelsStarted = 0;
};
