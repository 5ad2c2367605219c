#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "main/LogConsoleView.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class DebugConsole;
class DebugConsoleControl;
class FpsHud;
class LogConsole;
class OpenChanker;

// The tester tools of a windowed run: the log console, its opening gesture, the debug
// console with its button, and the frame rate, on an object that outlives scene changes.
// Draw() paints them with Dear ImGui between the layer's NewFrame and Render.
class TesterOverlay {
public:
    // `exportFile`: where the log console exports to. `open`: "log" opens the log
    // console, a page title ("Player", "AD", "GoldenKey", "Level") the debug console
    // at that page, as if the tester had opened them (for pictures); empty: neither.
    TesterOverlay(engine::Engine& engine, const std::string& exportFile, const std::string& open);
    ~TesterOverlay();
    TesterOverlay(const TesterOverlay&) = delete;
    TesterOverlay& operator=(const TesterOverlay&) = delete;

    // The names `open` takes, for the flag's check and help.
    static bool IsOpenName(const std::string& name);
    // The window's cost of its last frame, in seconds, for the frame-time display.
    void AddFrameTime(double seconds);
    void Draw();
    // A block of the tester's drawing (display units, y down) moved up until it is clear
    // of every ad view, `gap` above the one it met; one clear of them stays where it is.
    static engine::Rect ClearOfAds(engine::Rect block, const std::vector<engine::Rect>& ads,
                                   float gap);

private:
    void DrawDebugConsole(float unit);

    engine::Engine& _engine;
    engine::GameObject* _root = nullptr;
    LogConsole* _console = nullptr;
    OpenChanker* _chanker = nullptr;
    DebugConsole* _debug = nullptr;
    DebugConsoleControl* _control = nullptr;
    FpsHud* _fps = nullptr;
    LogConsoleView _view;
    bool _selectTab = true;  // the tab row still has to show the chosen page
};
