#include "main/TesterOverlay.h"

#include <imgui.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/World.h"
#include "framework/DebugDisplay.h"
#include "framework/LogConsole.h"
#include "framework/LogSetting.h"
#include "screens/DebugConsole.h"
#include "services/LogEmailSender.h"

namespace {

ImVec4 ToImGui(engine::Color c) {
    return {c.r, c.g, c.b, c.a};
}

ImVec4 LogColor(int type) {
    switch (type) {
        case 0:
        case 4:
            return {1, 0, 0, 1};
        case 2:
            return {1, 235.f / 255.f, 4.f / 255.f, 1};
        default:
            return {1, 1, 1, 1};
    }
}

// Cuts `lineCount` lines off the front; a text without a line break stays as it is.
std::string FilterStackTraceLine(std::string content, int lineCount) {
    for (int i = 0; i < lineCount; ++i) {
        const auto nl = content.find('\n');
        if (nl == std::string::npos) break;
        content.erase(0, nl + 1);
    }
    return content;
}

constexpr const char* PageNames[] = {"Player", "AD", "GoldenKey", "Level"};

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
    _console = _root->AddComponent<LogConsole>();
    _console->ExportFile = exportFile;
    _chanker = _root->AddComponent<OpenChanker>();
    _chanker->_console = _console;
    _chanker->SetIsOpen(false);
    _debug = _root->AddComponent<DebugConsole>();
    _debug->SetEnabled(false);
    _control = _root->AddComponent<DebugConsoleControl>();
    _control->_debugConsole = _debug;
    _fps = _root->AddComponent<FpsHud>();
    if (open == "log") {
        _chanker->SetIsOpen(true);
        _console->Control().SwitchConsole();
    } else if (!open.empty()) {
        const auto& titles = _debug->PageTitles();
        const auto it = std::find(titles.begin(), titles.end(), open);
        _debug->SelectPage(static_cast<int>(it - titles.begin()));
        _control->SwitchDebug();
    }
}

TesterOverlay::~TesterOverlay() {
    if (_root) _engine.world().DestroyImmediate(_root);
}

void TesterOverlay::Draw() {
    const ImGuiIO& io = ImGui::GetIO();
    const float ratio = GUIMatrixProvider::Get(io.DisplaySize.x * 2.f, io.DisplaySize.y * 2.f);
    ImGui::GetIO().FontGlobalScale = std::max(0.75f, ratio * 0.55f);
    const float unit = std::max(0.5f, ratio * 0.5f);  // a GUI unit of the controls, in points

    ImDrawList* front = ImGui::GetForegroundDrawList();
    if (!_fps->Text().empty()) {
        const ImVec2 size = ImGui::CalcTextSize(_fps->Text().c_str());
        front->AddText(ImVec2(io.DisplaySize.x - size.x - 8, io.DisplaySize.y - size.y - 8),
                       ImGui::GetColorU32(ToImGui(_fps->TextColor())), _fps->Text().c_str());
    }

    const ImGuiWindowFlags bare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (_console->enabled() || _control->OpenButton()) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(260 * unit, 60 * unit));
        ImGui::Begin("##TesterButtons", nullptr, bare);
        if (_console->enabled()) {
            ImGui::SetCursorPos(ImVec2(100 * unit, 0));
            if (ImGui::Button("Log", ImVec2(100 * unit, 50 * unit)))
                _console->Control().SwitchConsole();
        }
        ImGui::End();
    }
    if (_control->OpenButton()) {
        ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y - 60 * unit));
        ImGui::SetNextWindowSize(ImVec2(260 * unit, 60 * unit));
        ImGui::Begin("##DebugButton", nullptr, bare);
        if (ImGui::Button(DebugConsoleControl::ButtonLabel, ImVec2(250 * unit, 50 * unit)))
            _control->SwitchDebug();
        ImGui::End();
    }
    if (_console->enabled() && _console->Model().IsOpenConsole) DrawLogConsole(unit);
    if (_debug->enabled()) DrawDebugConsole(unit);
}

void TesterOverlay::DrawLogConsole(float unit) {
    LogConsoleModel& model = _console->Model();
    LogConsoleControl& control = _console->Control();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 60 * unit), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y - 60 * unit * 2),
                             ImGuiCond_Appearing);
    if (!ImGui::Begin("Log Console", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    // Four in a row as laid out, narrowed to fit a phone-shaped window.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fit = (ImGui::GetContentRegionAvail().x - 3 * style.ItemSpacing.x) / 4;
    const float wanted = std::max(100 * unit, ImGui::CalcTextSize("Cancel Mail").x +
                                                  2 * style.FramePadding.x);
    const ImVec2 button(std::min(wanted, fit), 40 * unit);
    if (ImGui::Button("Clear", button)) control.ClearAllLog();
    ImGui::SameLine();
    if (ImGui::Button("Export", button)) control.ExportLog();
    ImGui::SameLine();
    if (ImGui::Button("Mail Export", button) && control.ExportLog())
        LogEmailSender::SendEmail(_console->ExportFile);
    ImGui::SameLine();
    if (ImGui::Button("Cancel Mail", button)) LogEmailSender::CancelSend();

    char filter[256];
    const std::string& current = model.FilterString();
    const std::size_t n = std::min(current.size(), sizeof filter - 1);
    std::copy_n(current.begin(), n, filter);
    filter[n] = '\0';
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter", filter, sizeof filter);
    control.EnterFilterString(filter);

    LogInfo selected = model.SelectedLogInfo;
    const float pageButtons = 50 * unit + ImGui::GetStyle().ItemSpacing.x;
    const float traceHeight = selected.Id.empty() ? 0.f : 120 * unit;
    const float listHeight = std::max(100 * unit, ImGui::GetContentRegionAvail().y - traceHeight);
    ImGui::BeginChild("##lines", ImVec2(ImGui::GetContentRegionAvail().x - pageButtons, listHeight),
                      true);
    const float wrap = ImGui::GetContentRegionAvail().x;
    for (const LogInfo& line : model.DisplayLogInfoList) {
        ImGui::PushID(line.Id.c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, LogColor(line.Type));
        const bool isSelected = line == selected;
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const std::string shown = engine::StripRichText(line.Content);
        const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, false, wrap);
        if (ImGui::Selectable("##line", isSelected, 0, ImVec2(wrap, size.y)))
            selected = isSelected ? LogInfo{} : line;
        ImGui::GetWindowDrawList()->AddText(nullptr, 0, at, ImGui::GetColorU32(ImGuiCol_Text),
                                            shown.c_str(), nullptr, wrap);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    // Dragging the list scrolls it, as a finger would.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
    if (model.ConsoleScroll().y != _appliedScroll) ImGui::SetScrollY(model.ConsoleScroll().y);
    control.ConsoleScroll({0, ImGui::GetScrollY()});
    _appliedScroll = ImGui::GetScrollY();
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (ImGui::Button("\xE4\xB8\x84", ImVec2(50 * unit, 200 * unit))) control.PrePage();
    if (ImGui::Button("\xE4\xB8\x85", ImVec2(50 * unit, 200 * unit))) control.NextPage();
    ImGui::Text("%d/%d", model.CurrentDisplayPageIndex + 1, model.GetLastPageIndex() + 1);
    ImGui::EndGroup();
    control.SelectedOneLog(selected);

    if (!selected.Id.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, LogColor(selected.Type));
        ImGui::BeginChild("##trace", ImVec2(0, 0), true);
        ImGui::TextWrapped("%s", FilterStackTraceLine(selected.StackTrace, 6).c_str());
        ImGui::EndChild();
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

void TesterOverlay::DrawDebugConsole(float unit) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 60 * unit), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.5f),
                             ImGuiCond_Appearing);
    if (!ImGui::Begin("Debug Console", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    const auto& titles = _debug->PageTitles();
    if (ImGui::BeginTabBar("##pages")) {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            const bool chosen = static_cast<int>(i) == _debug->CurrentPageIndex();
            const ImGuiTabItemFlags flags =
                chosen && _selectTab ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
            if (ImGui::BeginTabItem(titles[i].c_str(), nullptr, flags)) {
                if (!chosen && !_selectTab) _debug->SelectPage(static_cast<int>(i));
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
        _selectTab = false;
    }
    ImGui::Dummy(ImVec2(0, 5 * unit));
    ImGui::BeginChild("##page");
    for (const DebugButton& b : _debug->CurrentPage().Buttons()) {
        if (ImGui::Button(b.label.c_str(), ImVec2(-1, 40 * unit)) && b.action) b.action();
    }
    ImGui::EndChild();
    ImGui::End();
}
