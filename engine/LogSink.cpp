/*
 * Keeps a bounded history of log lines, echoes them to stderr and passes them to the OnLog
 * subscribers. A write makes room if the buffer is full, stores the line with the last frame and
 * clock stamp, echoes it and then notifies, so storing comes before the callbacks. Strings of
 * dropped lines move into a spare pool that later writes take from.
 */
#include "engine/LogSink.h"

#include <algorithm>
#include <cstdio>

namespace engine {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    // Reached for a value outside the enumerators, such as a cast integer.
    return "Log";
}

std::string StripRichText(std::string_view text) {
    static constexpr std::string_view kTags[] = {"color", "b", "i", "size"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            // "<color=red>" gives the name "color" and is cut; "a < b > c" gives " b ", which is
            // no tag, so the text stays. An unclosed '<' is kept too.
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                std::string_view name = inner.substr(0, inner.find('='));
                bool known = false;
                for (auto t : kTags) known = known || name == t;
                if (known) {
                    // Jumps to the '>', and the loop's ++i then steps past it.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

void LogSink::Reserve(std::size_t lines, std::size_t length) {
    lines = std::min(lines, _capacity);
    _lines.reserve(std::min(_capacity, _lines.size() + lines));
    // This capacity also limits how many strings Write takes back from dropped lines.
    _spare.reserve(_spare.size() + lines);
    while (_spare.size() < lines) {
        _spare.emplace_back();
        _spare.back().reserve(length);
    }
}

void LogSink::Write(LogType type, std::string_view text) {
    // With a capacity of 0 the second test lets the first line in, so one line is held.
    if (_lines.size() >= _capacity && !_lines.empty()) {
        // Drop the oldest tenth at once so that a flood costs amortised O(1).
        std::size_t drop = std::max<std::size_t>(1, _capacity / 10);
        for (std::size_t i = 0; i < drop && _spare.size() < _spare.capacity(); ++i)
            _spare.push_back(std::move(_lines[i].text));
        _lines.erase(_lines.begin(), _lines.begin() + static_cast<std::ptrdiff_t>(drop));
        _dropped += drop;
    }
    if (_spare.empty()) {
        _lines.push_back({type, std::string(text), _frame, _realtime});
    } else {
        // The spare string moves in first and is then assigned, so the text lands in room already
        // allocated.
        _lines.push_back({type, std::move(_spare.back()), _frame, _realtime});
        _spare.pop_back();
        _lines.back().text.assign(text);
    }
    if (_echo && !(_echoProblemsOnly && type == LogType::Log)) {
        std::string plain = StripRichText(text);
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), plain.c_str());
    }
    // A copy: a handler that writes a line of its own moves the buffer under a reference.
    if (!OnLog.Empty()) {
        const LogLine line = _lines.back();
        OnLog.Invoke(line);
    }
}

bool LogSink::Contains(std::string_view fragment) const {
    for (auto& l : _lines) {
        if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::size_t LogSink::Count(LogType type) const {
    std::size_t n = 0;
    for (auto& l : _lines) n += l.type == type;
    return n;
}

}  // namespace engine
