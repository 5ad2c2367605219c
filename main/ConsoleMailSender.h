#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "services/LogMail.h"
#include "services/SmtpMailer.h"

namespace engine {
class Engine;
}

// Delivers the log console's "Mail Export" over SMTP with the tester settings' server,
// and attaches the last battle's replay, so a bug report can be played back. Moved on
// by the frame loop; its results come back on the main thread.
class ConsoleMailSender final : public ILogMailSender {
public:
    // `lastReplay`: the newest recorded battle's file, empty when there is none.
    ConsoleMailSender(engine::Engine& engine, services::SmtpSettings settings,
                      std::function<std::string()> lastReplay);
    ~ConsoleMailSender() override;
    ConsoleMailSender(const ConsoleMailSender&) = delete;
    ConsoleMailSender& operator=(const ConsoleMailSender&) = delete;

    void Send(const LogMailMessage& message, std::function<void(LogMailResult)> done) override;
    void Cancel() override;

    // The mail SMTP is handed for a console message: the settings' recipients when they
    // name any, the export and the last replay attached.
    static services::MailMessage ToMail(const LogMailMessage& message,
                                        const std::vector<std::string>& settingsRecipients,
                                        const std::string& lastReplay);

private:
    engine::Engine& _engine;
    std::vector<std::string> _recipients;
    std::function<std::string()> _lastReplay;
    std::unique_ptr<services::SmtpMailer> _mailer;
    std::function<void(LogMailResult)> _done;  // the send in flight's
    engine::EventId _frame = 0;
};
