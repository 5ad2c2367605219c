/*
 * Carries window events into the engine and finished frames onto the screen. BeginFrame must come
 * before EndFrame: it drains SDL's queue and sets the time marks from which EndFrame measures the
 * work and waits. Mouse and touch both end in Press and SetPointer as view pixels, so the engine
 * sees a single pointer. The hidden and unfocused flags, set by events, decide whether the game
 * may resume, and the hidden one also whether a frame is drawn.
 */
#include "platform/WindowDriver.h"

#include <SDL.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/KeyCode.h"
#include "engine/Renderer.h"
#include "platform/GameWindow.h"
#include "platform/Letterbox.h"
#include "platform/MaxSdk.h"
#include "platform/SdlBackend.h"

namespace platform {

namespace {

// The player is back: the game goes on, unless a full-screen ad shows; then the ad keeps
// the pause and ends it as it closes.
void ResumeUnlessAnAdShows(engine::Engine& engine) {
    MaxSdk* ads = MaxSdk::Existing();
    if (!ads || !ads->KeepApplicationPaused()) engine.SetPaused(false);
}

// Letters and digits are cast straight across, which relies on KeyCode giving them SDL's values.
// Function keys need only be consecutive in both sets: F3 lies 2 after F1 in each. None keeps a
// key from being passed on.
engine::KeyCode ToKeyCode(SDL_Keycode k) {
    using engine::KeyCode;
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return static_cast<KeyCode>(k);
    switch (k) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        default:
            break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

}  // namespace

WindowDriver::WindowDriver(GameWindow& window, engine::SceneRenderer& scene)
    : _window(window), _scene(scene), _backend(std::make_unique<SdlBackend>(window.renderer())) {}

WindowDriver::~WindowDriver() = default;

void WindowDriver::ApplyScreen(engine::Engine& engine) {
    // Refresh comes first because the view is read from the window after it. The engine's screen
    // is the size of the view, not of the whole window.
    _window.Refresh();
    const engine::Rect& v = _window.View();
    engine.screen() = {static_cast<int>(v.width), static_cast<int>(v.height), _window.Dpi()};
}

void WindowDriver::SetPointer(engine::Engine& engine, engine::Vec2 viewPixel) {
    engine.input().SetPointerPosition(viewPixel);
}

// A press that takePress claims is hidden from the engine together with its release, so input
// never gets a release without its press. Otherwise the position is set before the button, so that
// a press lands where the finger or mouse is now.
void WindowDriver::Press(engine::Engine& engine, engine::Vec2 viewPixel, bool down) {
    if (down) {
        _pressTaken = takePress && takePress(viewPixel);
        if (_pressTaken) return;
    } else if (_pressTaken) {
        _pressTaken = false;
        return;
    }
    SetPointer(engine, viewPixel);
    engine.input().SetPointerDown(down);
}

void WindowDriver::HandleEvents(engine::Engine& engine, bool& running) {
    engine::Input& input = engine.input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // onEvent sees each event first and may swallow it, but quit and window events are handled
        // regardless, or the screen size and the pause flags would go stale.
        if (onEvent && onEvent(e) && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        ApplyScreen(engine);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        _hidden = true;
                        engine.SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        _hidden = false;
                        // Both flags must be clear before the game goes on. A window restored
                        // without focus clears only _hidden and stays paused; the later
                        // FOCUS_GAINED then resumes it. The focus case below mirrors this.
                        if (_unfocused)
                            engine.SetPaused(true);
                        else
                            ResumeUnlessAnAdShows(engine);
                        break;
                    // A player who turns to another window has left the game, as a phone's
                    // player who switches apps has.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        _unfocused = true;
                        engine.SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        _unfocused = false;
                        if (_hidden)
                            engine.SetPaused(true);
                        else
                            ResumeUnlessAnAdShows(engine);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // SDL sends these when render targets have lost their contents or textures must be
                // made anew, so nothing drawn into one earlier can be relied on.
                _backend->ForgetLayer();
                break;
            case SDL_MOUSEMOTION:
                // SDL also reports touches as mouse events. The finger cases below handle them,
                // and without this test a tap would count twice.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                SetPointer(engine, WindowToView({static_cast<float>(e.motion.x),
                                                 static_cast<float>(e.motion.y)},
                                                _window.PixelsPerPoint(), _window.View()));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                Press(engine,
                      WindowToView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                                   _window.PixelsPerPoint(), _window.View()),
                      e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions come as fractions of the window.
                const engine::Vec2 pixel{e.tfinger.x * static_cast<float>(_window.PixelWidth()),
                                         e.tfinger.y * static_cast<float>(_window.PixelHeight())};
                // The position is already in pixels, hence the scale of 1, while mouse positions
                // need PixelsPerPoint. An x of 0.25 in a window 1000 pixels wide gives 250 before
                // the view is taken into account.
                const engine::Vec2 view = WindowToView(pixel, {1, 1}, _window.View());
                const std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERUP) {
                    _fingers.erase(id);
                } else {
                    _fingers[id] = view;
                }
                // The first finger down drives the pointer; others only add to the touch count.
                // When it lifts, a finger still resting doesn't take over: the next one to touch
                // down does. -1 stands for no such finger.
                if (e.type == SDL_FINGERDOWN && _primaryFinger < 0) {
                    _primaryFinger = id;
                    Press(engine, view, true);
                } else if (id == _primaryFinger) {
                    if (e.type == SDL_FINGERUP) {
                        Press(engine, view, false);
                        _primaryFinger = -1;
                    } else if (!_pressTaken) {
                        SetPointer(engine, view);
                    }
                }
                input.SetTouchCount(static_cast<int>(_fingers.size()));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Key repeats are dropped, so a held key gives one press.
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                const SDL_Keycode k = e.key.keysym.sym;
                if (down &&
                    (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                    _window.ToggleFullscreen();
                    ApplyScreen(engine);
                    break;
                }
                if (down && k == SDLK_F12) _f12 = true;
                const engine::KeyCode code = ToKeyCode(k);
                if (code != engine::KeyCode::None) input.KeyEvent(static_cast<int>(code), down);
                break;
            }
            default:
                break;
        }
    }
}

bool WindowDriver::BeginFrame(engine::Engine& engine) {
    // Zero marks the first frame, when the screen must be applied once before any event asks for
    // it and the frame clock needs a start.
    if (_frameStart == 0) {
        ApplyScreen(engine);
        _frameStart = SDL_GetPerformanceCounter();
    }
    _workStart = SDL_GetPerformanceCounter();
    bool running = !engine.QuitRequested();
    HandleEvents(engine, running);
    return running;
}

void WindowDriver::EndFrame(engine::Engine& engine) {
    if (!_hidden) {
        engine::FrameSetup setup;
        setup.targetWidth = _window.PixelWidth();
        setup.targetHeight = _window.PixelHeight();
        setup.view = _window.View();
        setup.bars = barColor;
        const engine::Camera* camera = engine::Camera::Main();
        setup.background = camera ? camera->BackgroundColor() : barColor;
        _scene.Render(engine.world(), camera, *_backend, setup);
        if (drawOverlay) drawOverlay();
        // The picture is read after the overlay, so it includes it, and before Present, after
        // which SDL no longer guarantees the contents of the back buffer. The F12 request is spent
        // here even when nobody receives frames.
        const bool want = _f12 || (wantFrame && wantFrame());
        _f12 = false;
        if (want && onFrame) {
            engine::PaintCanvas frame;
            if (_window.ReadFrame(frame)) onFrame(frame);
        }
        _window.Present();
        // Counts from BeginFrame through Present but not the wait below, so it shows the cost of a
        // frame and not its pacing.
        _lastFrameSeconds = static_cast<double>(SDL_GetPerformanceCounter() - _workStart) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
    } else {
        SDL_Delay(50);  // nothing to show; keep the machine quiet
    }
    // Vsync paces most screens; the cap holds faster screens and vsync-less drivers
    // to the target frame rate.
    const int fps = engine.time().targetFrameRate();
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    if (fps > 0) {
        const std::uint64_t frameTicks = freq / static_cast<std::uint64_t>(fps);
        // Deadlines follow from the previous one, not from the time of waking, so small delays
        // even out. With 16 ms frames started at 0, finishing at 20 sets the next start to 16,
        // leaving 12 ms; finishing at 40, past 32, sets it to 40.
        const std::uint64_t deadline = _frameStart + frameTicks;
        std::uint64_t now = SDL_GetPerformanceCounter();
        // Sleeps only when more than a millisecond is left. The division rounds down, so 6.7 ms
        // left asks for 6.
        if (now + freq / 1000 < deadline) {
            SDL_Delay(static_cast<Uint32>((deadline - now) * 1000 / freq));
            now = SDL_GetPerformanceCounter();
        }
        // A late frame starts the next one from now rather than trying to catch up.
        _frameStart = now > deadline + frameTicks ? now : deadline;
    } else {
        _frameStart = SDL_GetPerformanceCounter();
    }
}

}  // namespace platform
