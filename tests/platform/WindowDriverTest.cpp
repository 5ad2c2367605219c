// The window driver on SDL's dummy video driver: events become the engine's screen and
// input in game-view pixels, and frames are drawn letterboxed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/KeyCode.h"
#include "engine/Renderer.h"
#include "platform/GameWindow.h"
#include "platform/MaxSdk.h"
#include "platform/WindowDriver.h"

namespace {

// Opens a GameWindow on SDL's dummy driver, joins it to a small world through a WindowDriver, and
// checks what passes between them. Events go through SDL's own queue, so a pushed event takes
// effect only when the next Frame lets the driver read it. Frame then steps the world and draws,
// which is the path that the input, pause and picture checks share. The window is wider than the
// view, so positions have to be shifted by the left bar.
class WindowDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window opens, because SDL picks its video driver as video starts. The
        // last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::WindowOptions options;
        options.width = 2400;  // wider than 16:9: the view is boxed
        options.height = 1000;
        options.vsync = false;
        std::string error;
        window = platform::GameWindow::Open(options, error);
        ASSERT_TRUE(window) << error;
        driver = std::make_unique<platform::WindowDriver>(*window, scene);
        // Red bars against the blue camera background let the picture test tell a bar from the
        // view by one pixel.
        driver->barColor = {1, 0, 0, 1};
        engine::GameObject* cam = tw.world().CreateGameObject("Camera");
        cam->AddComponent<engine::Camera>()->SetBackgroundColor({0, 0, 1, 1});
    }
    void TearDown() override {
        // The driver was built on *window, so it goes before the window does.
        driver.reset();
        window.reset();
        unsetenv("SDL_VIDEODRIVER");
    }
    // Input has to be read before the step and drawing has to follow it. The step and the drawing
    // also run on the frame that reports the end of the run.
    bool Frame() {
        const bool running = driver->BeginFrame(tw.engine());
        tw.Step();
        driver->EndFrame(tw.engine());
        return running;
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }

    TestWorld tw;
    engine::SceneRenderer scene{nullptr, nullptr, tw.log()};
    std::unique_ptr<platform::GameWindow> window;
    std::unique_ptr<platform::WindowDriver> driver;
};

TEST_F(WindowDriverTest, PointerAndKeysArriveInGameViewPixels) {
    ASSERT_TRUE(Frame());
    const engine::Rect view = window->View();
    EXPECT_EQ(tw.engine().screen().width, static_cast<int>(view.width))
        << "the screen is the boxed view";
    EXPECT_EQ(tw.engine().screen().height, 1000);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // The left bar's width is added here and must be taken off again, so 100 is expected. The view
    // has the window's full height, so y stays 400.
    e.button.x = static_cast<int>(view.x) + 100;
    e.button.y = 400;
    Push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    Push(e);
    ASSERT_TRUE(Frame());
    const engine::Input& in = tw.engine().input();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(in.mousePosition().x, 100);
    EXPECT_FLOAT_EQ(in.mousePosition().y, 400);
    EXPECT_TRUE(in.GetKeyDown(static_cast<int>(engine::KeyCode::Space)));

    // A touch: the first finger drives the pointer; fingers are counted.
    e = {};
    // The button is released in a frame of its own, so that the button-down seen later can only be
    // a new press made by the finger.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    ASSERT_TRUE(Frame());
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as shares of the window: 0.5 of 2400 is 1200, less the left bar,
    // and 0.25 of 1000 is 250.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    // The second finger lands at 0.9, or 2160 in the window. The pointer must stay with the first.
    e.tfinger.fingerId = 8;
    e.tfinger.x = 0.9f;
    Push(e);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_NEAR(in.mousePosition().x, 1200 - view.x, 1);
    EXPECT_NEAR(in.mousePosition().y, 250, 1);

    e = {};
    e.type = SDL_QUIT;
    Push(e);
    EXPECT_FALSE(Frame()) << "closing the window ends the run";
}

// A window restored while a full-screen ad shows leaves the game paused behind it,
// whether the ad or the minimised window paused it first; it runs again as the ad closes.
TEST_F(WindowDriverTest, RestoringTheWindowUnderAnAdKeepsTheGamePausedUntilTheAdCloses) {
    platform::MaxSdk& sdk = platform::MaxSdk::Instance();
    platform::MaxSdkSettings settings;
    settings.initSeconds = 0;
    settings.interstitial = {1.f, 0.f, 0.f};
    settings.interstitialSeconds = 0.5f;
    settings.interstitialClosableAfter = 0.25f;
    settings.displayFailRate = 0;
    sdk.SetSettings(settings);
    sdk.SetSdkKey("test-key");
    sdk.InitializeSdk();
    const std::string unit = "inter-unit";
    // Each window event gets its own frame, so the driver handles it before the next one is
    // pushed.
    auto windowEvent = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
        Frame();
    };
    // Both orders run on the same SDK and world, so the first pass must end with the ad closed and
    // the game running.
    for (bool minimisedFirst : {false, true}) {
        SCOPED_TRACE(minimisedFirst ? "minimised, then the ad" : "the ad, then minimised");
        for (int i = 0; i < 10 && !sdk.IsInterstitialReady(unit); ++i) {
            sdk.LoadInterstitial(unit);
            Frame();
        }
        ASSERT_TRUE(sdk.IsInterstitialReady(unit));
        if (minimisedFirst) windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        sdk.ShowInterstitial(unit);
        Frame();
        Frame();
        if (!minimisedFirst) windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        windowEvent(SDL_WINDOWEVENT_RESTORED);
        Frame();
        ASSERT_TRUE(sdk.IsShowingFullscreenAd());
        EXPECT_TRUE(tw.engine().Paused()) << "the game stays paused under the ad";
        bool closed = false;
        // Closing is retried once a frame, since the ad cannot be closed during its first 0.25 s.
        for (int i = 0; i < 60 && !closed; ++i) {
            closed = sdk.CloseShownAd();
            Frame();
        }
        ASSERT_TRUE(closed);
        Frame();
        EXPECT_FALSE(tw.engine().Paused()) << "and runs again once it closes";
    }
}

TEST_F(WindowDriverTest, FramesAreLetterboxedAndCanBeReadBack) {
    engine::PaintCanvas frame;
    driver->wantFrame = [] { return true; };
    // Copies the canvas, so the pixels can be examined after the frame has ended.
    driver->onFrame = [&](const engine::PaintCanvas& f) { frame = f; };
    ASSERT_TRUE(Frame());
    ASSERT_EQ(frame.Width(), window->PixelWidth());
    const engine::Rect view = window->View();
    EXPECT_EQ(frame.ColorAt(5, 500), (engine::Color{1, 0, 0, 1})) << "a bar";
    EXPECT_EQ(frame.ColorAt(static_cast<int>(view.x + view.width / 2), 500),
              (engine::Color{0, 0, 1, 1}))
        << "the view";
}

}  // namespace
