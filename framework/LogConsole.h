#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class Input;
struct LogLine;
}  // namespace engine

// One captured log line. Two records are the same line when their ids match.
struct LogInfo {
    std::string Id;  // empty: no line
    std::string Content;
    std::string StackTrace;
    int Type = 3;  // 0 error, 1 assert, 2 warning, 3 log, 4 exception

    bool operator==(const LogInfo& other) const { return Id == other.Id; }
};

// Every line of the run and the page of them the tester console shows. Captured lines
// are kept without a limit for the whole run; only ClearAllLog lets them go.
class LogConsoleModel {
public:
    explicit LogConsoleModel(int pageLength = 100) : _pageLength(pageLength < 1 ? 1 : pageLength) {}

    std::function<void()> OnAddNewLog = [] {};
    std::function<void(const std::string&)> OnFilterStringChanged = [](const std::string&) {};

    std::vector<LogInfo> LogInfoList;
    LogInfo SelectedLogInfo;
    bool IsOpenConsole = false;
    std::vector<LogInfo> DisplayLogInfoList;
    int CurrentDisplayPageIndex = 0;

    const std::string& FilterString() const { return _filterString; }
    void SetFilterString(const std::string& filter);
    engine::Vec2 ConsoleScroll() const { return _consoleScroll; }
    void SetConsoleScroll(engine::Vec2 scroll);
    int PageLength() const { return _pageLength; }

    void AddLogInfo(const LogInfo& info);
    void RefreshDesplayList();
    int GetLastPageIndex() const;
    bool IsDesplayLastPage() const;
    bool IsLastPageDisplayFull() const;
    // Hidden by the filter: a filter is set and the text does not hold it (case ignored).
    static bool BeFiltered(const std::string& filter, const std::string& content);
    void ClearAllLog();

private:
    int VisibleCount() const;

    int _pageLength;
    std::string _filterString;
    engine::Vec2 _consoleScroll;
};

class LogConsole;

// The console's actions and the inputs its window gathers in a frame, applied once a
// frame so that a click and a filter edit of one frame take effect together.
class LogConsoleControl {
public:
    void InjectDependence(LogConsoleModel& model, LogConsole& console) {
        _model = &model;
        _console = &console;
    }

    void LogMessageReceived(const std::string& condition, const std::string& stackTrace, int type);
    // A line logged before the console was there, at this frame.
    void LogMessageReceived(const std::string& condition, const std::string& stackTrace, int type,
                            std::int64_t frame);
    void SelectedOneLog(const LogInfo& info) { _currentFrameSelectedLog = info; }
    void EnterFilterString(const std::string& text) { _currentFrameFilterString = text; }
    void ConsoleScroll(engine::Vec2 position) { _currentFrameScrollPosition = position; }
    // Once a frame, with the frame's pointer.
    void ApplyUpdate(const engine::Input& input);

    void SwitchConsole();
    void SetToLastPage();
    void NextPage();
    void PrePage();
    void FilterLogWithString(const std::string& text);
    void ClearAllLog();
    // Writes every captured line's text, one a line, over the export file. False (and
    // one error line) when the file cannot be written; the captured lines stay.
    bool ExportLog();

private:
    LogConsoleModel* _model = nullptr;
    LogConsole* _console = nullptr;
    LogInfo _currentFrameSelectedLog;
    std::string _currentFrameFilterString;
    engine::Vec2 _currentFrameScrollPosition;
    engine::Vec2 _mousePosition;
    std::uint64_t _nextId = 0;
};

// The log console's host: captures every line the game logs from the moment it wakes,
// and applies the window's inputs each frame. The window itself is drawn by the tester
// overlay, which only the windowed game has.
class LogConsole : public engine::Component {
public:
    float ScrollSpeed = 5;
    // The export file; the wiring sets it inside the game's data folder.
    std::string ExportFile;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    LogConsoleModel& Model() { return *_model; }
    LogConsoleControl& Control() { return _control; }

private:
    std::unique_ptr<LogConsoleModel> _model;
    LogConsoleControl _control;
    engine::EventId _logHook = 0;
};

// The hidden gesture that opens the log console: OpenEntryClickCount quick taps, the
// last held for OpenEntryHoldPointerTime seconds (real time); Left Alt + Down Arrow too.
class OpenChanker : public engine::Component {
public:
    LogConsole* _console = nullptr;
    bool IsOpen() const { return _isOpen; }
    void SetIsOpen(bool open);
    float HoldTimer() const { return _holdTimer; }
    int ClickCount() const { return _clickCount; }

    void Update() override;

private:
    float _holdTimer = 0;
    float _intervalTimer = 0;
    int _clickCount = 0;
    bool _isOpen = false;
};
