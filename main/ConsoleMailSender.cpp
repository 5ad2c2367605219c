/*
 * Turns a log console message into a mail, hands it to the SMTP mailer and pumps that mailer at
 * each frame's end, so a mail moves on only while frames run. The caller's callback waits in one
 * member until the send ends, is refused or is cancelled.
 */
#include "main/ConsoleMailSender.h"

#include <filesystem>

#include "engine/Engine.h"

// Members are initialised in the order the class declares them, so _recipients must stay ahead of
// _mailer: the recipients are copied before settings is moved away.
ConsoleMailSender::ConsoleMailSender(engine::Engine& engine, services::SmtpSettings settings,
                                     std::function<std::string()> lastReplay)
    : _engine(engine),
      _recipients(settings.recipients),
      _lastReplay(std::move(lastReplay)),
      _mailer(std::make_unique<services::SmtpMailer>(std::move(settings))) {
    _frame = _engine.onEndFrame.Add([this] { _mailer->Pump(); });
}

// The hook captures this, so it goes before the mailer it pumps.
ConsoleMailSender::~ConsoleMailSender() {
    _engine.onEndFrame.Remove(_frame);
}

services::MailMessage ConsoleMailSender::ToMail(const LogMailMessage& message,
                                                const std::vector<std::string>& settingsRecipients,
                                                const std::string& lastReplay) {
    services::MailMessage m;
    m.subject = message.subject;
    // The settings' list replaces the message's own, it is not added to it.
    m.recipients = settingsRecipients.empty() ? message.to : settingsRecipients;
    m.body = message.body;
    for (const LogMailAttachment& a : message.attachments) m.attachments.push_back(a.path);
    std::error_code ec;
    // With an error_code a path that cannot be examined counts as no file instead of throwing.
    if (!lastReplay.empty() && std::filesystem::is_regular_file(lastReplay, ec)) {
        m.attachments.push_back(lastReplay);
        m.body += "\nThe last battle's replay is attached: game --headless --script FILE.\n";
    }
    return m;
}

void ConsoleMailSender::Send(const LogMailMessage& message,
                             std::function<void(LogMailResult)> done) {
    const services::MailMessage mail =
        ToMail(message, _recipients, _lastReplay ? _lastReplay() : std::string());
    if (mail.recipients.empty()) {
        if (done) done({LogMailStatus::Failed, "no recipients"});
        return;
    }
    _done = std::move(done);
    const bool started = _mailer->Send(mail, [this](const std::string& error) {
        // Emptied before the call, so the member is already clear when the caller's code runs.
        auto finished = std::move(_done);
        _done = nullptr;
        if (finished)
            finished(error.empty() ? LogMailResult{LogMailStatus::Sent, ""}
                                   : LogMailResult{LogMailStatus::Failed, error});
    });
    if (!started) {
        auto finished = std::move(_done);
        _done = nullptr;
        if (finished) finished({LogMailStatus::Failed, "a mail is already on its way"});
    }
}

void ConsoleMailSender::Cancel() {
    if (!_mailer->Busy()) return;
    _mailer->Cancel();
    auto finished = std::move(_done);
    _done = nullptr;
    if (finished) finished({LogMailStatus::Cancelled, ""});
}
