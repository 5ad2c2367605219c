#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/ScriptableSingleton.h"

// Switches the game's own logger on or off as a whole.
class LogSwitcher : public ScriptableSingleton<LogSwitcher> {
public:
    bool Open = true;
    template <class IO>
    void Fields(IO& io) {
        io.Field("Open", Open);
    }
};

// The game's logger: each line starts with a coloured title.
class LDebug {
public:
    static void Log(const std::string& debug) { Log("Veyloft", debug); }
    static void Log(const std::string& title, const std::string& debug);
    static void LogError(const std::string& title, const std::string& debug);
    static void LogWarning(const std::string& title, const std::string& debug);
    // Log(title, the parts joined), the line made in a buffer kept for the next one,
    // so that a line written mid-battle allocates nothing. Parts are texts or integers.
    template <class... Parts>
    static void LogJoined(std::string_view title, const Parts&... parts) {
        if (!Enabled()) return;
        std::string& line = BeginLine(title);
        (Append(line, parts), ...);
        EndLine(line);
    }

private:
    static bool Enabled();
    static std::string& BeginLine(std::string_view title);
    static void EndLine(const std::string& line);
    static void Append(std::string& line, std::string_view text) { line += text; }
    static void AppendNumber(std::string& line, std::int64_t value);
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    static void Append(std::string& line, T value) {
        AppendNumber(line, static_cast<std::int64_t>(value));
    }
};
