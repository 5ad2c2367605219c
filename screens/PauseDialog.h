#pragma once
#include "engine/Event.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
}  // namespace engine

// The battle's pause: while it is open the battle stands still. Resume, restart the
// level, the settings (over it), or quit the game.
class PauseDialog : public Veyloft::Dialog::Dialog {
public:
    engine::Button* _btnResume = nullptr;
    engine::Button* _btnRestart = nullptr;
    engine::Button* _btnSetting = nullptr;
    engine::Button* _btnQuit = nullptr;

    // Opens it when a battle is being played; false otherwise.
    static bool OpenOverBattle();
    bool PausedBattle() const { return _pausedBattle; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _resume = 0, _restart = 0, _setting = 0, _quit = 0;
    bool _pausedBattle = false;
};
