#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/MainLoop.h"
#include "engine/Math.h"

union SDL_Event;

namespace engine {
class PaintCanvas;
class SceneRenderer;
}  // namespace engine

namespace platform {

class GameWindow;
class SdlBackend;

// Runs frames in the window: turns window, mouse, touch and key events into the
// engine's screen and input, draws the scene, presents it and holds the pace to the
// target frame rate.
class WindowDriver final : public engine::FrameDriver {
public:
    WindowDriver(GameWindow& window, engine::SceneRenderer& scene);
    ~WindowDriver() override;

    bool BeginFrame(engine::Engine& engine) override;
    void EndFrame(engine::Engine& engine) override;

    // Called with the drawn frame just before it is shown, when `wantFrame` says so
    // (screenshots). F12 asks for one too.
    std::function<bool()> wantFrame;
    std::function<void(const engine::PaintCanvas& frame)> onFrame;
    // Asked first with each press in view pixels; true keeps it (and its release)
    // from the game: a shown ad's overlay takes presses this way.
    std::function<bool(engine::Vec2 viewPixel)> takePress;
    // Sees every window event first; true keeps it from the game (the tester windows
    // take the presses on them this way).
    std::function<bool(const SDL_Event& event)> onEvent;
    // Draws over the game's frame, before it is read for a screenshot and shown.
    std::function<void()> drawOverlay;
    // The colour round the game view when the window has another shape.
    engine::Color barColor = engine::Color::RGBA8(16, 20, 18);

    // Updates the engine's screen to the game view (also done on every resize).
    void ApplyScreen(engine::Engine& engine);
    // What the last frame cost, in seconds: its events, the game's frame, the drawing
    // and the present, without the wait for the next frame (for a frame-time display).
    double LastFrameSeconds() const { return _lastFrameSeconds; }

private:
    void HandleEvents(engine::Engine& engine, bool& running);
    void SetPointer(engine::Engine& engine, engine::Vec2 viewPixel);
    // Passes a press or release to the game unless `takePress` keeps it.
    void Press(engine::Engine& engine, engine::Vec2 viewPixel, bool down);

    GameWindow& _window;
    engine::SceneRenderer& _scene;
    std::unique_ptr<SdlBackend> _backend;
    std::map<std::int64_t, engine::Vec2> _fingers;  // finger id -> view pixel
    std::int64_t _primaryFinger = -1;
    bool _hidden = false;
    bool _unfocused = false;   // another window has the keyboard
    bool _pressTaken = false;  // the press now held went to `takePress`
    bool _f12 = false;
    std::uint64_t _frameStart = 0;
    std::uint64_t _workStart = 0;  // when this frame's work began, after the wait
    double _lastFrameSeconds = 0;
};

}  // namespace platform
