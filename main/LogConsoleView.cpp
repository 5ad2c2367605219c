/*
 * Draws the tester's log console anew each frame from the model and reports input to the control.
 * DrawLogConsole draws the button and, while the model says the console is open, the window; that
 * passes a copy of the selection through the list, where a click may change it, then hands it to
 * the control and shows the stack trace. The scroll position is kept in step with the model in
 * both directions.
 */
#include "main/LogConsoleView.h"

#include <imgui.h>

#include <algorithm>

#include "engine/LogSink.h"
#include "framework/LogConsole.h"
#include "services/LogEmailSender.h"

namespace {

ImVec4 ToImGui(engine::Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

std::string LogConsoleView::FilterStackTraceLine(std::string content, int lineCount) {
    for (int i = 0; i < lineCount; ++i) {
        // Cuts up to and including each line break: "a\nb\nc" with 2 leaves "c". The last line has
        // no break after it, so a short trace keeps that line even when lineCount is larger.
        const auto nl = content.find('\n');
        if (nl == std::string::npos) break;
        content.erase(0, nl + 1);
    }
    return content;
}

engine::Color LogConsoleView::GetColorByLogType(int type) {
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

void LogConsoleView::DrawLogConsole(float unit) {
    if (!_host->enabled()) return;
    const ImGuiWindowFlags bare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    ImGui::SetNextWindowPos(ImVec2(100 * unit, 0));
    ImGui::SetNextWindowSize(ImVec2(100 * unit, 50 * unit));
    // Begin reads the padding, so it is pushed before; at zero the button fills its window
    // exactly.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##LogButton", nullptr, bare);
    if (ImGui::Button("Log", ImVec2(100 * unit, 50 * unit))) _control->SwitchConsole();
    ImGui::End();
    ImGui::PopStyleVar();
    if (_model->IsOpenConsole) WindowFunction(unit);
}

void LogConsoleView::WindowFunction(float unit) {
    const ImGuiIO& io = ImGui::GetIO();
    // Placed only when the window appears, so the tester can move and resize it afterwards. 60
    // units stay free above and below: a display 800 high at unit 1 gives 680.
    ImGui::SetNextWindowPos(ImVec2(0, 60 * unit), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y - 60 * unit * 2),
                             ImGuiCond_Appearing);
    if (!ImGui::Begin("Log Console", nullptr, ImGuiWindowFlags_NoCollapse)) {
        // ImGui needs End for every Begin, even when Begin returns false.
        ImGui::End();
        return;
    }
    // Four in a row as laid out, narrowed to fit a phone-shaped window.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Four buttons have three gaps between them: 400 points with a spacing of 8 give (400 - 24) /
    // 4 = 94 each, which then wins over a wanted 100.
    const float fit = (ImGui::GetContentRegionAvail().x - 3 * style.ItemSpacing.x) / 4;
    const float wanted =
        std::max(100 * unit, ImGui::CalcTextSize("Cancel Mail").x + 2 * style.FramePadding.x);
    const ImVec2 button(std::min(wanted, fit), 40 * unit);
    if (ImGui::Button("Clear", button)) _control->ClearAllLog();
    ImGui::SameLine();
    if (ImGui::Button("Export", button)) _control->ExportLog();
    ImGui::SameLine();
    // The export runs only on a press, and the mail goes out only if it succeeded, so ExportFile
    // is read after the export.
    if (ImGui::Button("Mail Export", button) && _control->ExportLog())
        LogEmailSender::SendEmail(_host->ExportFile);
    ImGui::SameLine();
    if (ImGui::Button("Cancel Mail", button)) LogEmailSender::CancelSend();

    char filter[256];
    const std::string& current = _model->FilterString();
    // Leaves one byte for the terminator, so at most 255 bytes are copied.
    const std::size_t n = std::min(current.size(), sizeof filter - 1);
    std::copy_n(current.begin(), n, filter);
    filter[n] = '\0';
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter", filter, sizeof filter);
    _control->EnterFilterString(filter);

    // A working copy: the list changes it while looping over the model's lines, and the control
    // hears of it only once the list is done.
    LogInfo selected = _model->SelectedLogInfo;
    DrawScrollViewContent(unit, selected);
    _control->SelectedOneLog(selected);
    if (!selected.Id.empty()) DrawStackTrace(selected);
    ImGui::End();
}

void LogConsoleView::DrawScrollViewContent(float unit, LogInfo& selected) {
    const ImGuiIO& io = ImGui::GetIO();
    const float pageButtons = 50 * unit + ImGui::GetStyle().ItemSpacing.x;
    // Taken before the lines handle clicks, so a new selection gets its room for the trace on the
    // next frame.
    const float traceHeight = selected.Id.empty() ? 0.f : 120 * unit;
    const float listHeight = std::max(100 * unit, ImGui::GetContentRegionAvail().y - traceHeight);
    ImGui::BeginChild("##lines", ImVec2(ImGui::GetContentRegionAvail().x - pageButtons, listHeight),
                      true);
    // Measured inside the child, so its padding and scrollbar are already taken off.
    const float wrap = ImGui::GetContentRegionAvail().x;
    for (const LogInfo& line : _model->DisplayLogInfoList) DrawLog(line, wrap, selected);
    // Dragging the list scrolls it, as a finger would.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
    // A model scroll that differs from the one last seen here was changed elsewhere and is applied
    // to the list; otherwise the list leads and the model follows.
    if (_model->ConsoleScroll().y != _appliedScroll) ImGui::SetScrollY(_model->ConsoleScroll().y);
    _control->ConsoleScroll({0, ImGui::GetScrollY()});
    _appliedScroll = ImGui::GetScrollY();
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginGroup();
    if (ImGui::Button("\xE4\xB8\x84", ImVec2(50 * unit, 200 * unit))) _control->PrePage();   // 丄
    if (ImGui::Button("\xE4\xB8\x85", ImVec2(50 * unit, 200 * unit))) _control->NextPage();  // 丅
    // Page indices start at 0: index 0 with last index 2 reads "1/3".
    ImGui::Text("%d/%d", _model->CurrentDisplayPageIndex + 1, _model->GetLastPageIndex() + 1);
    ImGui::EndGroup();
}

void LogConsoleView::DrawLog(const LogInfo& line, float wrap, LogInfo& selected) {
    // All lines share the label "##line", so the line's Id is what tells their widgets apart.
    ImGui::PushID(line.Id.c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(GetColorByLogType(line.Type)));
    const bool isSelected = line == selected;
    // Taken before the Selectable moves the cursor; the text is drawn over it from here.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The lines keep their colour tags for the export; the list shows the plain text.
    const std::string shown = engine::StripRichText(line.Content);
    const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, false, wrap);
    // The Selectable is as tall as the wrapped text, so the whole entry takes the click. Clicking
    // the chosen line again deselects it.
    if (ImGui::Selectable("##line", isSelected, 0, ImVec2(wrap, size.y)))
        selected = isSelected ? LogInfo{} : line;
    ImGui::GetWindowDrawList()->AddText(nullptr, 0, at, ImGui::GetColorU32(ImGuiCol_Text),
                                        shown.c_str(), nullptr, wrap);
    ImGui::PopStyleColor();
    ImGui::PopID();
}

void LogConsoleView::DrawStackTrace(const LogInfo& selected) {
    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(GetColorByLogType(selected.Type)));
    ImGui::BeginChild("##trace", ImVec2(0, 0), true);
    // The first lines are the capture's own frames.
    ImGui::TextWrapped("%s", FilterStackTraceLine(selected.StackTrace, 6).c_str());
    ImGui::EndChild();
    ImGui::PopStyleColor();
}
