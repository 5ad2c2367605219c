/*
 * Builds the tester's mail and hands it to the SMTP mailer, which a hook pumps at the end of each
 * frame. The result comes back through a callback that writes the log line.
 */
#include "main/LogMail.h"

#include "engine/Engine.h"

LogMail::LogMail(engine::Engine& engine, services::SmtpSettings settings)
    : _engine(engine), _recipients(settings.recipients), _mailer(std::move(settings)) {
    _frame = _engine.onEndFrame.Add([this] { _mailer.Pump(); });
}

LogMail::~LogMail() {
    // The hook captures this, so it must go before the object does.
    _engine.onEndFrame.Remove(_frame);
}

bool LogMail::Send(const std::string& logExport, const std::string& replay) {
    if (_mailer.Busy()) {
        _engine.log().Write(engine::LogType::Warning, "A log mail is already on its way");
        return false;
    }
    services::MailMessage m;
    m.subject = "Lineholds tester log";
    m.recipients = _recipients;
    m.body = "The log export and the last battle's replay (game --headless --script FILE).\n";
    for (const std::string& f : {logExport, replay})
        if (!f.empty()) m.attachments.push_back(f);
    const std::size_t count = _recipients.size();
    return _mailer.Send(m, [this, count](const std::string& error) {
        // An empty error means success.
        if (error.empty())
            _engine.log().Write(engine::LogType::Log,
                                "Log mail sent to " + std::to_string(count) + " recipients");
        else
            _engine.log().Write(engine::LogType::Error, "Log mail not sent: " + error);
    });
}

void LogMail::Cancel() {
    if (!_mailer.Busy()) return;
    _mailer.Cancel();
    _engine.log().Write(engine::LogType::Log, "Log mail cancelled");
}
