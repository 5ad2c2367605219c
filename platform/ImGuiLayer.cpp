#include "platform/ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

#include "platform/GameWindow.h"

namespace platform {

namespace {

// The first CJK font of the ones the languages use that is installed, or nothing.
std::string CjkFontFile() {
    std::error_code ec;
    for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string stem = it->path().stem().string();
            if (stem == "wqy-microhei" || stem == "NotoSansCJK-Regular") return it->path().string();
        }
    }
    return {};
}

}  // namespace

ImGuiLayer::ImGuiLayer(GameWindow& window, const std::string& fontFile, float fontSize)
    : _window(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the windows start where the game puts them, every run
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    std::error_code ec;
    // ImGui asserts on a font file it cannot read, so only a readable one is handed over.
    if (!fontFile.empty() && std::filesystem::is_regular_file(fontFile, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        static const ImWchar latin[] = {0x0020, 0x00FF, 0};
        if (!io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontSize, &config, latin)) {
            io.Fonts->AddFontDefault();
        } else if (const std::string cjk = CjkFontFile(); !cjk.empty()) {
            // The log console's page arrows, which the Latin font lacks; without a CJK
            // font they show as '?'.
            ImFontConfig merge;
            merge.MergeMode = true;
            static const ImWchar arrows[] = {0x4E04, 0x4E05, 0};
            io.Fonts->AddFontFromFileTTF(cjk.c_str(), fontSize, &merge, arrows);
        }
    } else {
        io.Fonts->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    _fontTexture = SDL_CreateTexture(window.renderer(), SDL_PIXELFORMAT_RGBA32,
                                     SDL_TEXTUREACCESS_STATIC, w, h);
    if (_fontTexture) {
        SDL_UpdateTexture(_fontTexture, nullptr, pixels, w * 4);
        SDL_SetTextureBlendMode(_fontTexture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(_fontTexture, SDL_ScaleModeLinear);
    }
    io.Fonts->SetTexID(static_cast<ImTextureID>(_fontTexture));
    ImGui_ImplSDL2_InitForSDLRenderer(window.window());
}

ImGuiLayer::~ImGuiLayer() {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    if (_fontTexture) SDL_DestroyTexture(_fontTexture);
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            _pressTaken = io.WantCaptureMouse;
            return _pressTaken;
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERUP: {
            // The release goes wherever its press went.
            const bool taken = _pressTaken;
            _pressTaken = false;
            return taken;
        }
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION:
            return _pressTaken;
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void ImGuiLayer::NewFrame() {
    ImGui_ImplSDL2_NewFrame();
    // The packaged backend asks GL for the drawable size, which a software or other
    // renderer does not answer: take the sizes from the renderer instead.
    ImGuiIO& io = ImGui::GetIO();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(_window.window(), &ww, &wh);
    io.DisplaySize = ImVec2(static_cast<float>(ww), static_cast<float>(wh));
    const engine::Vec2 scale = _window.PixelsPerPoint();
    io.DisplayFramebufferScale = ImVec2(scale.x, scale.y);
    // It also reads the pointer only while the window has the keyboard, which a window
    // without a window manager (a test display) never gets.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    if (SDL_GetMouseFocus() == _window.window())
        io.MousePos = ImVec2(static_cast<float>(mx), static_cast<float>(my));
    ImGui::NewFrame();
}

void ImGuiLayer::Render() {
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;
    SDL_Renderer* r = _window.renderer();
    SDL_RenderSetViewport(r, nullptr);
    const ImVec2 scale = data->FramebufferScale;
    SDL_RenderSetScale(r, scale.x, scale.y);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                cmd.UserCallback(list, &cmd);
                continue;
            }
            const ImVec2 off = data->DisplayPos;
            const SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - off.x),
                                static_cast<int>(cmd.ClipRect.y - off.y),
                                static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                                static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(r, &clip);
            const ImDrawVert* v = vertices + cmd.VtxOffset;
            const int stride = static_cast<int>(sizeof(ImDrawVert));
            SDL_RenderGeometryRaw(r, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, stride,
                                  reinterpret_cast<const SDL_Color*>(&v->col), stride, &v->uv.x,
                                  stride, list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                  indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
                                  static_cast<int>(sizeof(ImDrawIdx)));
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderSetScale(r, 1, 1);
}

}  // namespace platform
