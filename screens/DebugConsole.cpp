/*
 * Handles the console's page choice, its opening and closing, and the game-time pause tied to it.
 * SwitchDebug decides between Pause and Unpause from the console's enabled state, then flips that
 * state.
 */
#include "screens/DebugConsole.h"

#include <algorithm>

#include "app/GameConfig.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyCode.h"

// Needs at least one page, since the clamp's upper bound is the last index.
void DebugConsole::SelectPage(int index) {
    _currentPageSelectedIdx = std::clamp(index, 0, static_cast<int>(_debugPages.size()) - 1);
}

IDebugPage* DebugConsole::FindPage(const std::string& title) const {
    for (auto& p : _debugPages)
        if (p->Title() == title) return p.get();
    return nullptr;
}

void DebugConsoleControl::Update() {
    auto& eng = engine::Engine::Get();
    const engine::Input& input = eng.input();
    _needToPause = input.GetKey(static_cast<int>(engine::KeyCode::LeftAlt));
    if (input.touchCount() != 3) {
        // Any other number of touches restarts the count; a hold that continues past a toggle
        // toggles again after another 5 seconds.
        _openTimer = 0;
        return;
    }
    _openTimer += eng.time().deltaTime();
    if (_openTimer >= ToggleButtonSeconds) {
        _openButton = !_openButton;
        _openTimer = 0;
    }
}

void DebugConsoleControl::Pause() {
    auto& time = engine::Engine::Get().time();
    _timeScaleBeforePause = time.timeScale();
    time.SetTimeScale(0);
    _paused = true;
}

void DebugConsoleControl::Unpause() {
    // A saved scale of 0 becomes 1, otherwise closing the console would leave the game stopped.
    engine::Engine::Get().time().SetTimeScale(_timeScaleBeforePause > 0 ? _timeScaleBeforePause
                                                                        : 1.f);
    _paused = false;
}

void DebugConsoleControl::SwitchDebug() {
    if (!_debugConsole) return;
    // Only a pause of the console's own is undone: a console opened without Left Alt
    // leaves whatever scale the game has set meanwhile.
    if (_debugConsole->enabled()) {
        if (_paused) Unpause();
    } else if (_needToPause) {
        Pause();
    }
    _debugConsole->SetEnabled(!_debugConsole->enabled());
}

void DebugConsoleControl::OnDebugClick() {
    // Set here so that opening by the button pauses without Left Alt; the next Update overwrites
    // it with the key's state.
    _needToPause = true;
    SwitchDebug();
}

void DebugObjects::Start() {
    if (!askedByTheRun && !GameConfig::Instance().DebugObjectsOpen) gameObject().SetActive(false);
}
