#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "services/SmtpMailer.h"

namespace engine {
class Engine;
}

// The tester's log mail: the log export and the last battle's replay to the recipients of
// the tester settings, moved on by the frame loop. One mail at a time; how it ended is one
// log line.
class LogMail {
public:
    LogMail(engine::Engine& engine, services::SmtpSettings settings);
    ~LogMail();
    LogMail(const LogMail&) = delete;
    LogMail& operator=(const LogMail&) = delete;

    // False (with a log line) while another is on its way. Empty paths are left out.
    bool Send(const std::string& logExport, const std::string& replay);
    void Cancel();
    bool Busy() const { return _mailer.Busy(); }

private:
    engine::Engine& _engine;
    std::vector<std::string> _recipients;
    services::SmtpMailer _mailer;
    engine::EventId _frame = 0;
};
