#include "framework/LDebug.h"

namespace {
void Write(engine::LogType type, const char* colour, const std::string& title,
           const std::string& debug) {
    if (!LogSwitcher::Instance().Open) return;
    engine::Engine::Get().log().Write(
        type, std::string("<color=") + colour + ">" + title + ":</color> " + debug);
}
}  // namespace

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
