/*
 * Opens the SDL window and renderer the game draws into and keeps their measurements. CheckDisplay
 * and Open both choose a video driver before they start SDL video. Open tries an accelerated
 * renderer, then a software one, and hands ownership of both to the GameWindow. Refresh derives
 * the pixel size, scale, game view and dpi that the getters return, so it has to run after each
 * size change.
 */
#include "platform/GameWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/Letterbox.h"

namespace platform {

namespace {

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Only real displays: SDL would otherwise fall back to its invisible offscreen driver
// and the game would run with no window at all. SDL_VIDEODRIVER still picks any
// driver on purpose (tests use the dummy one).
bool ChooseVideoDrivers(std::string& error) {
    // An explicit choice is left alone, so no display variable is needed in that case.
    if (Set("SDL_VIDEODRIVER")) return true;
    std::string drivers;
    // With both variables set the list becomes "wayland,x11" and SDL tries Wayland first; with
    // DISPLAY alone it is "x11".
    if (Set("WAYLAND_DISPLAY")) drivers = "wayland";
    if (Set("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty()) {
        error = "DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    // The hint has to be in place before SDL_InitSubSystem, which is where SDL picks its driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

// SDL shows a software renderer's frames through an OpenGL texture unless told not to;
// without a GPU that is Mesa's software GL, which cost more than drawing the frame. The
// window system's own shared-memory picture is far cheaper. A setting in the
// environment still wins.
void ShowSoftwareFramesDirectly() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

// Starts video just long enough to count the screens. SDL counts starts and stops per subsystem,
// so the matching quit leaves video running for anyone else who started it.
bool GameWindow::CheckDisplay(std::string& error) {
    if (!ChooseVideoDrivers(error)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const bool any = SDL_GetNumVideoDisplays() > 0;
    if (!any) error = "no screen attached";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return any;
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
    if (!ChooseVideoDrivers(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Touches arrive as touches; mouse events made from them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window) {
        // The error text is copied before the cleanup, since further SDL calls may replace it.
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0) ShowSoftwareFramesDirectly();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, rflags);
    if (!renderer) {
        // The hint affects how the renderer about to be made presents its frames, so it is set
        // before the second attempt.
        ShowSoftwareFramesDirectly();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here the destructor
    // releases the window, the renderer and the subsystems.
    std::unique_ptr<GameWindow> w(new GameWindow(window, renderer));
    w->Refresh();
    return w;
}

GameWindow::~GameWindow() {
    // The renderer belongs to the window and goes first; the quit matches the flags Open started.
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GameWindow::Refresh() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    SDL_GetWindowSize(_window, &ww, &wh);
    _pixelWidth = pw;
    _pixelHeight = ph;
    // A 540 point wide window with 1080 pixels gives 2 pixels per point. A zero window size falls
    // back to 1 instead of dividing by it.
    _pixelsPerPoint = {ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f,
                       wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.f};
    _view = GameViewRect(pw, ph);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        _dpi = ddpi * _pixelsPerPoint.y;
    } else {
        // Without a usable display dpi, 96 is assumed and scaled the same way: 192 at 2 pixels per
        // point.
        _dpi = 96.f * _pixelsPerPoint.y;
    }
}

std::string GameWindow::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) != 0) return "unknown";
    return info.name ? info.name : "unknown";
}

void GameWindow::Raise() {
    SDL_RestoreWindow(_window);
    SDL_RaiseWindow(_window);
}

void GameWindow::ToggleFullscreen() {
    // The desktop flag includes SDL's plain fullscreen bit, so either kind of fullscreen counts as
    // full.
    const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Refresh();
}

bool GameWindow::ReadFrame(engine::PaintCanvas& out) const {
    if (_pixelWidth <= 0 || _pixelHeight <= 0) return false;
    // A viewport left over from drawing would limit the area that is read, so the whole target is
    // selected first.
    SDL_RenderSetViewport(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(_pixelWidth) *
                                   static_cast<std::size_t>(_pixelHeight) * 4);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                             _pixelWidth * 4) != 0)
        return false;
    // The canvas is replaced only after a successful read; on failure the caller's picture is
    // unchanged.
    out = engine::PaintCanvas(_pixelWidth, _pixelHeight);
    auto px = out.Pixels();
    // Alpha is forced to 255, so the picture is opaque whatever blending left in the target.
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], 255};
    return true;
}

void GameWindow::Present() {
    SDL_RenderPresent(_renderer);
}

}  // namespace platform
