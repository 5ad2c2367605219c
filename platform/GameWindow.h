#pragma once
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/PaintCanvas.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

struct WindowOptions {
    int width = 540;  // window points
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Lineholds";
};

// The desktop window and its renderer: resizable, high-density aware, with the game
// view letterboxed inside it.
class GameWindow {
public:
    // False with `error` set when there is no display to open a window on.
    static bool CheckDisplay(std::string& error);
    // Null with `error` set when there is no display to open a window on.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* window() const { return _window; }
    SDL_Renderer* renderer() const { return _renderer; }
    // Re-reads the sizes after the window changed.
    void Refresh();
    int PixelWidth() const { return _pixelWidth; }
    int PixelHeight() const { return _pixelHeight; }
    engine::Vec2 PixelsPerPoint() const { return _pixelsPerPoint; }
    // The game view in pixels of the drawable area.
    const engine::Rect& View() const { return _view; }
    float Dpi() const { return _dpi; }
    std::string RendererName() const;

    void ToggleFullscreen();
    // Restores a minimised window and asks the desktop to bring it to the front.
    void Raise();
    // The drawn frame, before it is presented. False if the renderer cannot read back.
    bool ReadFrame(engine::PaintCanvas& out) const;
    void Present();

private:
    GameWindow(SDL_Window* window, SDL_Renderer* renderer) : _window(window), _renderer(renderer) {}

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    int _pixelWidth = 0, _pixelHeight = 0;
    engine::Vec2 _pixelsPerPoint{1, 1};
    engine::Rect _view;
    float _dpi = 96;
};

}  // namespace platform
