#pragma once
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Texture;

namespace platform {

class GameWindow;

// Dear ImGui over the game in the window: the packaged SDL2 input backend, and our own
// drawing of ImGui's lists through the window's SDL renderer (the SDL renderer backend
// is not packaged). One per window; only tester runs make one.
class ImGuiLayer {
public:
    // `fontFile`: a TrueType font for the tester windows (empty: ImGui's own).
    ImGuiLayer(GameWindow& window, const std::string& fontFile, float fontSize);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Every window event, first. True: the tester windows take it and the game must not
    // see it (a press on a window, keys while a text field is being typed in).
    bool ProcessEvent(const SDL_Event& event);
    void NewFrame();
    // Draws the frame's windows over what the renderer holds.
    void Render();

private:
    GameWindow& _window;
    SDL_Texture* _fontTexture = nullptr;
    bool _pressTaken = false;
};

}  // namespace platform
