#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "screens/DebugPages.h"

// The tester's debug console: its pages and the page shown. Whether it is visible is
// whether this component is enabled; the window draws it in tester runs.
class DebugConsole : public engine::Component {
public:
    DebugConsole() : _debugPages(MakeDebugPages()) {
        for (auto& p : _debugPages) _debugPageDescriptors.push_back(p->Title());
    }
    const std::vector<std::string>& PageTitles() const { return _debugPageDescriptors; }
    IDebugPage& CurrentPage() const { return *_debugPages[_currentPageSelectedIdx]; }
    int CurrentPageIndex() const { return _currentPageSelectedIdx; }
    // Another tab chosen; an index outside the tab row is clamped into it.
    void SelectPage(int index);
    // The page with this title, or null.
    IDebugPage* FindPage(const std::string& title) const;

private:
    std::vector<std::unique_ptr<IDebugPage>> _debugPages;
    std::vector<std::string> _debugPageDescriptors;
    int _currentPageSelectedIdx = 0;
};

// Shows the "debug" button and switches the console, stopping game time while it is
// open when Left Alt was held. Three fingers held for 5 seconds hide or show the button.
class DebugConsoleControl : public engine::Component {
public:
    static constexpr float ToggleButtonSeconds = 5.f;
    static constexpr const char* ButtonLabel = "                debug";

    DebugConsole* _debugConsole = nullptr;

    void Update() override;
    void SwitchDebug();
    void OnDebugClick();
    void Pause();
    void Unpause();
    bool OpenButton() const { return _openButton; }

private:
    float _timeScaleBeforePause = 1;
    bool _paused = false;  // game time stands still because this console stopped it
    bool _needToPause = false;
    bool _openButton = true;
    float _openTimer = 0;
};

// On the root of the tester objects: hides them when they start unless the game's
// configuration has DebugObjectsOpen set or the run asked for them (--tester).
class DebugObjects : public engine::Component {
public:
    bool askedByTheRun = false;
    void Start() override;
};
