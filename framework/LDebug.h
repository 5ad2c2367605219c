#pragma once
#include <string>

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
};
