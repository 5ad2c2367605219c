#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"

namespace engine {

// Values as the engine's own log types, which the tester console filters by.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

struct LogLine {
    LogType type;
    std::string text;
    std::int64_t frame;
    double realtime;  // seconds since start-up when it was written
};

// Receives every line the game writes. Keeps them (bounded) for the consoles and
// echoes them to stderr with rich-text tags stripped.
class LogSink {
public:
    explicit LogSink(std::size_t capacity = 20000) : _capacity(capacity) {}
    void Write(LogType type, std::string_view text);
    // Room for this many lines of about this length, made now, so that writing them
    // later allocates nothing; lines dropped from the front give their room back.
    void Reserve(std::size_t lines, std::size_t length);
    const std::vector<LogLine>& Lines() const { return _lines; }
    void Clear() { _lines.clear(); }
    // Lines dropped from the front because the buffer was full.
    std::uint64_t Dropped() const { return _dropped; }
    void SetEcho(bool echo) { _echo = echo; }
    bool Echo() const { return _echo; }
    // Echoes only what may need someone's attention: everything but plain Log lines.
    void SetEchoProblemsOnly(bool only) { _echoProblemsOnly = only; }
    // Frame and clock stamps for new lines; set by the engine each frame.
    void SetStamp(std::int64_t frame, double realtime) {
        _frame = frame;
        _realtime = realtime;
    }
    bool Contains(std::string_view fragment) const;
    std::size_t Count(LogType type) const;

    Event<const LogLine&> OnLog;

private:
    std::vector<LogLine> _lines;
    std::vector<std::string> _spare;  // room for lines to come, from Reserve
    std::size_t _capacity;
    std::uint64_t _dropped = 0;
    bool _echo = true;
    bool _echoProblemsOnly = false;
    std::int64_t _frame = 0;
    double _realtime = 0;
};

// Removes <color=...>, </color>, <b>, </b> and similar tags for plain output.
std::string StripRichText(std::string_view text);

}  // namespace engine
