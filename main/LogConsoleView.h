#pragma once
#include <string>

#include "engine/Math.h"

class LogConsole;
class LogConsoleControl;
class LogConsoleModel;
struct LogInfo;

// Draws the log console with Dear ImGui (between the layer's NewFrame and Render): the
// "Log" button while the console's host is on, and the window with its buttons, filter,
// page of lines and the chosen line's stack. What the tester does goes to the control.
class LogConsoleView {
public:
    void InjectDependence(LogConsoleModel& model, LogConsoleControl& control, LogConsole& host) {
        _model = &model;
        _control = &control;
        _host = &host;
    }
    // `unit`: points per GUI unit of the layout.
    void DrawLogConsole(float unit);

    // Cuts `lineCount` lines off the front; a text without a line break stays as it is.
    static std::string FilterStackTraceLine(std::string content, int lineCount);
    // Red for errors and exceptions, yellow for warnings, white for the rest.
    static engine::Color GetColorByLogType(int type);

private:
    void WindowFunction(float unit);
    void DrawScrollViewContent(float unit, LogInfo& selected);
    void DrawLog(const LogInfo& line, float wrap, LogInfo& selected);
    void DrawStackTrace(const LogInfo& selected);

    LogConsoleModel* _model = nullptr;
    LogConsoleControl* _control = nullptr;
    LogConsole* _host = nullptr;
    float _appliedScroll = -1;  // the list's scroll last set from the model
};
