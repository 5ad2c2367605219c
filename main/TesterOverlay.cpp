/*
 * Builds the tester tools as components of one root object and paints their state with ImGui. The
 * constructor creates and wires the components and may open one of them; Draw then reads them
 * afresh at each call and turns button presses and tab choices back into calls on them. The
 * component pointers are borrowed from the root, which the destructor takes down. Ad areas are
 * brought into ImGui's units first, so that the frame rate and the debug button can be moved clear
 * of them.
 */
#include "main/TesterOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/DebugDisplay.h"
#include "framework/LogConsole.h"
#include "framework/LogSetting.h"
#include "platform/MaxSdk.h"
#include "screens/DebugConsole.h"

namespace {

ImVec4 FpsColour(engine::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The constructor looks the same spelling up among the debug console's page titles, so a name
// listed here needs a page titled exactly so.
constexpr const char* PageNames[] = {"Player", "AD", "GoldenKey", "Level"};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons: edges that only touch do not overlap, so a block resting right on an ad
    // with a gap of 0 counts as clear.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The banners and MRECs shown now, in ImGui's display units.
std::vector<engine::Rect> AdViews(const ImGuiIO& io, const engine::Screen& screen) {
    std::vector<engine::Rect> out;
    const platform::MaxSdk* sdk = platform::MaxSdk::Existing();
    // A screen without a width would make the scale below meaningless, so it is treated like
    // having no ads.
    if (!sdk || screen.width <= 0) return out;
    // One factor serves both axes, which relies on the screen and the display having the same
    // proportions. A screen 1080 wide on a display of 540 units gives 0.5, so a view at y 1800
    // lands at 900.
    const float k = io.DisplaySize.x / static_cast<float>(screen.width);
    for (const auto& v : sdk->Screen().views)
        out.push_back({v.area.x * k, v.area.y * k, v.area.width * k, v.area.height * k});
    return out;
}

// A row of values under a red title, at the height the title got when first drawn.
void ButtonHorizontal(const std::string& title, const std::vector<std::string>& drawParams,
                      float unit) {
    ImGui::SetNextWindowPos(ImVec2(0, DebugInfoDrawer::GetSpace(title) * unit + 60 * unit));
    ImGui::SetNextWindowBgAlpha(0.f);
    // The ## keeps the title out of the visible label but makes it the window's identity, so each
    // title gets its own window.
    ImGui::Begin(("##" + title).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextColored(ImVec4(1, 0, 0, 1), "%s", title.c_str());
    for (const std::string& p : drawParams) {
        ImGui::SameLine();
        // Drawn as a box for the value only: the window takes no inputs, so the result is ignored.
        ImGui::Button(p.c_str(), ImVec2(150 * unit, 0));
    }
    ImGui::End();
}

}  // namespace

bool TesterOverlay::IsOpenName(const std::string& name) {
    if (name == "log") return true;
    return std::find(std::begin(PageNames), std::end(PageNames), name) != std::end(PageNames);
}

TesterOverlay::TesterOverlay(engine::Engine& engine, const std::string& exportFile,
                             const std::string& open)
    : _engine(engine) {
    _root = engine.world().CreateGameObject("DebugObjects");
    _root->DontDestroyOnLoad();
    _root->AddComponent<DebugObjects>()->askedByTheRun = true;
    _console = _root->AddComponent<LogConsole>();
    _console->ExportFile = exportFile;
    _chanker = _root->AddComponent<OpenChanker>();
    _chanker->_console = _console;
    // Both consoles start closed; `open` may change that below.
    _chanker->SetIsOpen(false);
    _debug = _root->AddComponent<DebugConsole>();
    _debug->SetEnabled(false);
    _control = _root->AddComponent<DebugConsoleControl>();
    _control->_debugConsole = _debug;
    _fps = _root->AddComponent<FpsHud>();
    // The view works on the console's own model and control, so this must follow the AddComponent
    // that made the console.
    _view.InjectDependence(_console->Model(), _console->Control(), *_console);
    if (open == "log") {
        _chanker->SetIsOpen(true);
        _console->Control().SwitchConsole();
    } else if (!open.empty()) {
        const auto& titles = _debug->PageTitles();
        const auto it = std::find(titles.begin(), titles.end(), open);
        // Expects a name that IsOpenName accepts and that is among the titles; otherwise the index
        // would equal the number of pages. The page is chosen before the console opens, so its
        // first picture already shows it.
        _debug->SelectPage(static_cast<int>(it - titles.begin()));
        _control->SwitchDebug();
    }
}

TesterOverlay::~TesterOverlay() {
    // A scene change leaves the root standing, so it has to be removed here.
    if (_root) _engine.world().DestroyImmediate(_root);
}

void TesterOverlay::AddFrameTime(double seconds) {
    _fps->AddFrameTime(seconds);
}

// With a gap of 4, a block 20 high at y 772 that meets an ad at y 750 moves to 750 - 4 - 20 = 726.
// If another ad spans 700 to 750 it is met there, and the block moves on to 676. The ads may come
// in any order, because the passes repeat until nothing moves. With a gap of 0 or more each move
// goes up, so an ad already cleared is not met again. Only y changes.
engine::Rect TesterOverlay::ClearOfAds(engine::Rect block, const std::vector<engine::Rect>& ads,
                                       float gap) {
    // Each pass lifts it above one view it meets; views stacked up the side take a pass each.
    for (std::size_t pass = 0; pass <= ads.size(); ++pass) {
        bool moved = false;
        for (const engine::Rect& ad : ads) {
            if (!Overlap(block, ad)) continue;
            block.y = ad.y - gap - block.height;
            moved = true;
        }
        if (!moved) break;
    }
    return block;
}

void TesterOverlay::Draw() {
    const ImGuiIO& io = ImGui::GetIO();
    const float ratio = GUIMatrixProvider::Get(io.DisplaySize.x * 2.f, io.DisplaySize.y * 2.f);
    // The floors keep text and controls usable on small displays: a ratio of 2 gives a font scale
    // of 1.1 and a unit of 1, while a ratio below 1 stays at 0.75 and 0.5.
    ImGui::GetIO().FontGlobalScale = std::max(0.75f, ratio * 0.55f);
    const float unit = std::max(0.5f, ratio * 0.5f);  // a GUI unit of the controls, in points

    // The rate and its frame time sit in the bottom-right corner, above a banner there.
    const std::vector<engine::Rect> ads = AdViews(io, _engine.screen());
    ImDrawList* front = ImGui::GetForegroundDrawList();
    if (!_fps->Text().empty()) {
        const ImVec2 size = ImGui::CalcTextSize(_fps->Text().c_str());
        const std::string& ms = _fps->FrameTimeText();
        const ImVec2 msSize = ms.empty() ? ImVec2(0, 0) : ImGui::CalcTextSize(ms.c_str());
        // The block covers both texts, so they move together when an ad is in the way. Each is
        // still aligned to the right edge by its own width.
        const float width = std::max(size.x, msSize.x);
        const float height = size.y + (ms.empty() ? 0.f : msSize.y + 2);
        const engine::Rect block = ClearOfAds(
            {io.DisplaySize.x - width - 8, io.DisplaySize.y - height - 8, width, height}, ads, 4);
        const ImU32 colour = ImGui::GetColorU32(FpsColour(_fps->TextColor()));
        const float bottom = block.y + block.height;
        front->AddText(ImVec2(io.DisplaySize.x - size.x - 8, bottom - size.y), colour,
                       _fps->Text().c_str());
        // The frame time just above the rate.
        if (!ms.empty())
            front->AddText(ImVec2(io.DisplaySize.x - msSize.x - 8, block.y), colour, ms.c_str());
    }

    const ImGuiWindowFlags bare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (_control->OpenButton()) {
        // Above a banner, which would take the presses meant for it.
        const engine::Rect place =
            ClearOfAds({0, io.DisplaySize.y - 60 * unit, 260 * unit, 60 * unit}, ads, 0);
        ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
        ImGui::SetNextWindowSize(ImVec2(place.width, place.height));
        ImGui::Begin("##DebugButton", nullptr, bare);
        if (ImGui::Button(DebugConsoleControl::ButtonLabel, ImVec2(250 * unit, 50 * unit)))
            _control->SwitchDebug();
        ImGui::End();
    }
    // The opening gesture's count and hold while one is under way, so a tester sees it.
    if (_chanker->ClickCount() > 0) {
        char hold[32], taps[32];
        std::snprintf(hold, sizeof hold, "%.1f s", _chanker->HoldTimer());
        std::snprintf(taps, sizeof taps, "%d taps", _chanker->ClickCount());
        ButtonHorizontal("Log gesture", {hold, taps}, unit);
    }
    _view.DrawLogConsole(unit);
    if (_debug->enabled()) DrawDebugConsole(unit);
}

void TesterOverlay::DrawDebugConsole(float unit) {
    const ImGuiIO& io = ImGui::GetIO();
    // Placed and sized only when the window appears, so the tester can move and resize it while it
    // is open.
    ImGui::SetNextWindowPos(ImVec2(0, 60 * unit), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.5f),
                             ImGuiCond_Appearing);
    if (!ImGui::Begin("Debug Console", nullptr, ImGuiWindowFlags_NoCollapse)) {
        // ImGui wants End for every Begin, even when Begin returns false.
        ImGui::End();
        return;
    }
    const auto& titles = _debug->PageTitles();
    if (ImGui::BeginTabBar("##pages")) {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            const bool chosen = static_cast<int>(i) == _debug->CurrentPageIndex();
            // The tab row keeps a selection of its own. While `_selectTab` is set, the console's
            // page is pushed into the row; afterwards the row's choice is pushed to the console.
            const ImGuiTabItemFlags flags =
                chosen && _selectTab ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
            if (ImGui::BeginTabItem(titles[i].c_str(), nullptr, flags)) {
                // Held back while `_selectTab` is set: ImGui may still report another tab as open
                // in that frame, and taking it would overwrite the page that was asked for.
                if (!chosen && !_selectTab) _debug->SelectPage(static_cast<int>(i));
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
        // Cleared only once the row was really drawn, so the request survives a frame in which the
        // window showed nothing.
        _selectTab = false;
    }
    ImGui::Dummy(ImVec2(0, 5 * unit));
    ImGui::BeginChild("##page");
    // Read after the tabs, so a page picked above shows its buttons in the same frame. A button
    // without an action is still drawn.
    for (const DebugButton& b : _debug->CurrentPage().Buttons()) {
        if (ImGui::Button(b.label.c_str(), ImVec2(-1, 40 * unit)) && b.action) b.action();
    }
    ImGui::EndChild();
    ImGui::End();
}
