/*
 * Captures the game's log lines, filters and pages them for a console view, and detects the
 * gesture that opens it. LogConsole connects the log's event to LogConsoleControl, which gives a
 * line an id and a stack and hands it to LogConsoleModel, the owner of the full list and the
 * displayed page. User input is stored by the control's setters, and ApplyUpdate copies it into
 * the model. The displayed page is a copy, so turning pages goes with a RefreshDesplayList. Awake
 * must run before the control is used, because it sets the model pointer.
 */
#include "framework/LogConsole.h"

#include <execinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Input.h"
#include "engine/KeyCode.h"
#include "engine/LogSink.h"
#include "engine/World.h"
#include "framework/LogSetting.h"

namespace {

std::string Lower(std::string s) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined
    // behaviour.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The call stack where the line was written, one frame a line, innermost first.
std::string CallStack() {
    void* frames[32];
    const int n = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, n);
    std::string text;
    for (int i = 0; names && i < n; ++i) {
        text += names[i];
        text += '\n';
    }
    // backtrace_symbols returns one allocated block, so only the array is freed, not each name. It
    // is null when that allocation fails, which leaves the text empty.
    std::free(names);
    return text;
}

}  // namespace

void LogConsoleModel::SetFilterString(const std::string& filter) {
    // ApplyUpdate passes the filter in on every call; without this return the callback would send
    // the view back to page 0 each time.
    if (filter == _filterString) return;
    _filterString = filter;
    OnFilterStringChanged(_filterString);
}

void LogConsoleModel::SetConsoleScroll(engine::Vec2 scroll) {
    if (scroll.x != _consoleScroll.x || scroll.y != _consoleScroll.y) _consoleScroll = scroll;
}

bool LogConsoleModel::BeFiltered(const std::string& filter, const std::string& content) {
    return !filter.empty() && Lower(content).find(Lower(filter)) == std::string::npos;
}

int LogConsoleModel::VisibleCount() const {
    if (_filterString.empty()) return static_cast<int>(LogInfoList.size());
    return static_cast<int>(std::count_if(LogInfoList.begin(), LogInfoList.end(), [&](auto& l) {
        return !BeFiltered(_filterString, l.Content);
    }));
}

int LogConsoleModel::GetLastPageIndex() const {
    const int visible = VisibleCount();
    // Subtracting 1 first keeps a full page from counting as two: with 100 lines a page, 200
    // visible lines give 199 / 100 = 1, and 201 give 2.
    return visible == 0 ? 0 : (visible - 1) / _pageLength;
}

bool LogConsoleModel::IsDesplayLastPage() const {
    if (static_cast<int>(DisplayLogInfoList.size()) < _pageLength) return true;
    return VisibleCount() <= (CurrentDisplayPageIndex + 1) * _pageLength;
}

bool LogConsoleModel::IsLastPageDisplayFull() const {
    return CurrentDisplayPageIndex == GetLastPageIndex() &&
           static_cast<int>(DisplayLogInfoList.size()) == _pageLength;
}

void LogConsoleModel::AddLogInfo(const LogInfo& info) {
    const bool shown = !BeFiltered(_filterString, info.Content);
    // Decided before the push, while the counts still describe the old page. With 100 lines a page
    // and page 0 showing all 100, the next line turns to page 1, and the last index is then 100 /
    // 100 = 1, so the line lands there. A reader on an earlier page is not moved, and a hidden
    // line is only stored.
    const bool turnPage = shown && IsDesplayLastPage() && IsLastPageDisplayFull();
    // Kept first, so that the last page counts the new line.
    LogInfoList.push_back(info);
    if (shown) {
        if (turnPage) {
            ++CurrentDisplayPageIndex;
            DisplayLogInfoList.clear();
        }
        if (CurrentDisplayPageIndex == GetLastPageIndex()) DisplayLogInfoList.push_back(info);
    }
    OnAddNewLog();
}

void LogConsoleModel::RefreshDesplayList() {
    DisplayLogInfoList.clear();
    const int first = CurrentDisplayPageIndex * _pageLength;
    int visible = 0;
    for (const LogInfo& l : LogInfoList) {
        if (BeFiltered(_filterString, l.Content)) continue;
        if (visible++ < first) continue;
        DisplayLogInfoList.push_back(l);
        if (static_cast<int>(DisplayLogInfoList.size()) >= _pageLength) break;
    }
}

void LogConsoleModel::ClearAllLog() {
    LogInfoList.clear();
    DisplayLogInfoList.clear();
    CurrentDisplayPageIndex = 0;
}

void LogConsoleControl::LogMessageReceived(const std::string& condition,
                                           const std::string& /*stackTrace*/, int type) {
    // A counter, not a random GUID: capturing a line must not draw from the game's
    // seeded generator.
    LogInfo info{"log-" + std::to_string(++_nextId), condition, CallStack(), type};
    _model->AddLogInfo(info);
}

void LogConsoleControl::LogMessageReceived(const std::string& condition,
                                           const std::string& /*stackTrace*/, int type,
                                           std::int64_t frame) {
    // Where it was logged is gone; six empty lines stand for the capture's own frames.
    LogInfo info{
        "log-" + std::to_string(++_nextId), condition,
        "\n\n\n\n\n\nlogged at frame " + std::to_string(frame) + ", before the console started",
        type};
    _model->AddLogInfo(info);
}

void LogConsoleControl::ApplyUpdate(const engine::Input& input) {
    _model->SelectedLogInfo = _currentFrameSelectedLog;
    _model->SetFilterString(_currentFrameFilterString);
    _model->SetConsoleScroll(_currentFrameScrollPosition);
    // Taking the press position as the start makes the first drag step zero instead of a jump from
    // the last drag's end.
    if (input.GetMouseButtonDown(0)) _mousePosition = input.mousePosition();
    if (input.GetMouseButton(0)) {
        const engine::Vec2 now = input.mousePosition();
        engine::Vec2 scroll = _model->ConsoleScroll();
        const float speed = _console ? _console->ScrollSpeed : 5.f;
        // At speed 5, a pointer going from y 100 to 110 adds 50 to the scroll.
        scroll.y -= (_mousePosition.y - now.y) * speed;
        _model->SetConsoleScroll(scroll);
        // Written back because the next call applies this stored value first and would otherwise
        // undo the drag.
        _currentFrameScrollPosition = scroll;
        _mousePosition = now;
    }
}

void LogConsoleControl::SwitchConsole() {
    _model->IsOpenConsole = !_model->IsOpenConsole;
    if (_model->IsOpenConsole) SetToLastPage();
}

void LogConsoleControl::SetToLastPage() {
    _model->CurrentDisplayPageIndex = _model->GetLastPageIndex();
    _model->RefreshDesplayList();
}

void LogConsoleControl::NextPage() {
    if (_model->IsDesplayLastPage()) return;
    ++_model->CurrentDisplayPageIndex;
    _model->RefreshDesplayList();
}

void LogConsoleControl::PrePage() {
    if (_model->CurrentDisplayPageIndex <= 0) return;
    --_model->CurrentDisplayPageIndex;
    _model->RefreshDesplayList();
}

void LogConsoleControl::FilterLogWithString(const std::string& /*text*/) {
    // The model already holds the new filter, so the text is not needed. The page restarts at 0
    // because the filtered list may be shorter: on page 2 of 100 a page, a filter that leaves 30
    // lines would show nothing.
    _model->CurrentDisplayPageIndex = 0;
    _model->RefreshDesplayList();
}

void LogConsoleControl::ClearAllLog() {
    _model->ClearAllLog();
    _model->SelectedLogInfo = {};
    // The stored selection has to go as well, or the next ApplyUpdate would select the cleared
    // line again.
    _currentFrameSelectedLog = {};
}

bool LogConsoleControl::ExportLog() {
    auto& log = engine::Engine::Get().log();
    const std::string path = _console ? _console->ExportFile : std::string("log.txt");
    // The lines as they stand when asked, without the line this export logs.
    std::string text;
    for (const LogInfo& l : _model->LogInfoList) {
        text += l.Content;
        text += '\n';
    }
    log.Write(engine::LogType::Log, "export to :" + path);
    std::string why;
    if (!engine::WriteFileAtomically(path, text, why)) {
        log.Write(engine::LogType::Error, "Log export to " + path + " failed: " + why);
        return false;
    }
    return true;
}

void LogConsole::Awake() {
    // The page length is read once here; a later change to the setting does not reach this model.
    _model = std::make_unique<LogConsoleModel>(LogSetting::Instance().PageLength);
    _control.InjectDependence(*_model, *this);
    _model->OnFilterStringChanged = [this](const std::string& f) {
        _control.FilterLogWithString(f);
    };
    // What was logged before the console woke, as far as the log still holds it.
    for (const engine::LogLine& line : engine::Engine::Get().log().Lines())
        _control.LogMessageReceived(line.text, {}, static_cast<int>(line.type), line.frame);
    // Hooked after the replay, so that older lines come first and get the lower ids. The id is
    // kept for OnDestroy, since the handler captures this object and must not outlive it.
    _logHook = engine::Engine::Get().log().OnLog.Add([this](const engine::LogLine& line) {
        _control.LogMessageReceived(line.text, {}, static_cast<int>(line.type));
    });
}

void LogConsole::Update() {
    _control.ApplyUpdate(engine::Engine::Get().input());
}

void LogConsole::OnDestroy() {
    engine::Engine::Get().log().OnLog.Remove(_logHook);
}

void OpenChanker::SetIsOpen(bool open) {
    _isOpen = open;
    if (_console) _console->SetEnabled(open);
}

void OpenChanker::Update() {
    const engine::Input& input = engine::Engine::Get().input();
    const float dt = engine::Engine::Get().time().unscaledDeltaTime();
    const LogSetting& setting = LogSetting::Instance();
    _intervalTimer += dt;
    // The timer restarts at each press. The count survives while the button is down, because the
    // final hold lasts longer than the interval allowed between taps.
    if (_intervalTimer > setting.ClickInterval && !input.GetMouseButton(0)) _clickCount = 0;
    if (input.GetMouseButtonDown(0)) {
        _intervalTimer = 0;
        ++_clickCount;
    }
    _holdTimer = input.GetMouseButton(0) ? _holdTimer + dt : 0;
    if (_clickCount >= setting.OpenEntryClickCount &&
        _holdTimer > setting.OpenEntryHoldPointerTime) {
        SetIsOpen(!_isOpen);
        // Without this reset, a button still held would toggle the console again on the next
        // update.
        _clickCount = 0;
    }
    using engine::KeyCode;
    if (input.GetKey(static_cast<int>(KeyCode::LeftAlt)) &&
        input.GetKeyDown(static_cast<int>(KeyCode::DownArrow)))
        SetIsOpen(!_isOpen);
}
