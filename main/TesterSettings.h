#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "services/SmtpMailer.h"

namespace engine {
class LogSink;
}

// The tester's own settings, `tester.json` in the data folder: how many battles to keep
// as replays, and where the log mail goes. The password lives only in this file.
struct TesterSettings {
    static constexpr int MaxReplaysKept = 1000;
    static constexpr std::size_t MaxRecipients = 50;
    int replaysKept = 10;
    std::optional<services::SmtpSettings> mail;  // no "mail" record: no log mail
};

// Parses the file's text; a bad field gives `error` naming the file and the field and
// keeps every default (and no mail).
TesterSettings ParseTesterSettings(const std::string& text, const std::string& fileName,
                                   std::string& error);
// Reads `tester.json` from the folder; a missing file is all defaults, a bad one gives
// one log line.
TesterSettings ReadTesterSettings(const std::filesystem::path& folder, engine::LogSink& log);
