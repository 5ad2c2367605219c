#pragma once
#include <functional>

#include "framework/StaticReset.h"

// What the battle, the props and the dialogs tell the player's ears and hands. The
// layers that raise these sit below the audio and haptics; the game's wiring turns
// each into its sound or pulse. Nothing happens before a handler is set.
enum class FeedbackCue {
    ShowDialog,     // a dialog opens
    LineTake,       // a building is taken into the line being drawn
    LineCreate,     // a drag ends by laying a line
    Lightning,      // a tower strikes
    FrozenFire,     // the freeze prop is launched
    FrozenHit,      // ... and lands
    BombFire,       // the bomb prop is launched
    BombHit,        // ... and lands
    Intensify,      // the production prop is used
    PlayerLevelUp,  // a player's building shows its level-up look
    MusicStart,     // a level starts
};

class GameFeedback {
public:
    static void SetHandler(std::function<void(FeedbackCue)> handler) {
        if (!_resetRegistered) {
            _resetRegistered = true;
            Tessel::StaticReset::Register([] {
                _handler = nullptr;
                _resetRegistered = false;
            });
        }
        _handler = std::move(handler);
    }
    static void Raise(FeedbackCue cue) {
        if (_handler) _handler(cue);
    }

private:
    static inline std::function<void(FeedbackCue)> _handler;
    static inline bool _resetRegistered = false;
};
