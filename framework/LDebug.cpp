/*
 * Builds coloured log lines in one reusable buffer per thread and hands them to the engine's log.
 * Log, LogError and LogWarning go through Write, which checks the switch; LogJoined checks it
 * itself and then uses BeginLine, the appends and EndLine in that order.
 */
#include "framework/LDebug.h"

#include <charconv>

namespace {
// The line being made, kept with its room: writing a line copies it into the log.
std::string& LineBuffer() {
    thread_local std::string line = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    return line;
}

std::string& StartLine(const char* colour, std::string_view title) {
    std::string& line = LineBuffer();
    // Overwrites the previous line but keeps its capacity. The returned reference is therefore
    // good only until the next line is started on the same thread. Title "A" with colour "FFF700"
    // gives "<color=FFF700>A:</color> ".
    line.assign("<color=");
    line += colour;
    line += '>';
    line += title;
    line += ":</color> ";
    return line;
}

void Write(engine::LogType type, const char* colour, const std::string& title,
           const std::string& debug) {
    // Tested before the line is built, so a closed switch costs no string work.
    if (!LogSwitcher::Instance().Open) return;
    std::string& line = StartLine(colour, title);
    line += debug;
    engine::Engine::Get().log().Write(type, line);
}
}  // namespace

bool LDebug::Enabled() {
    return LogSwitcher::Instance().Open;
}

std::string& LDebug::BeginLine(std::string_view title) {
    return StartLine("00FF2FF", title);
}

void LDebug::EndLine(const std::string& line) {
    engine::Engine::Get().log().Write(engine::LogType::Log, line);
}

void LDebug::AppendNumber(std::string& line, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion can't
    // run out of room and its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

// The colour codes are kept as the console expects them, odd digit count included.
void LDebug::Log(const std::string& title, const std::string& debug) {
    Write(engine::LogType::Log, "00FF2FF", title, debug);
}
void LDebug::LogError(const std::string& title, const std::string& debug) {
    Write(engine::LogType::Error, "00FF2FF", title, debug);
}
void LDebug::LogWarning(const std::string& title, const std::string& debug) {
    Write(engine::LogType::Warning, "FFF700", title, debug);
}
