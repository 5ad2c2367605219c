#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/MailSender.h"

namespace services {

// Where the log mail goes: from the tester settings file, never from code.
struct SmtpSettings {
    std::string host;
    int port = 587;
    std::string sender;
    std::string password;
    std::vector<std::string> recipients;
    std::string caFile;  // empty: the system's certificate authorities
};

// Mail over SMTP with STARTTLS through libcurl's multi interface: the server's
// certificate and name are verified, nothing waits on the network, and Pump, called once
// a frame, moves the transfer on and reports its end.
class SmtpMailer final : public MailSender {
public:
    explicit SmtpMailer(SmtpSettings settings);
    ~SmtpMailer() override;
    SmtpMailer(const SmtpMailer&) = delete;
    SmtpMailer& operator=(const SmtpMailer&) = delete;

    bool Send(const MailMessage& message, Done done) override;
    bool Busy() const override;
    void Cancel() override;
    // Moves the mail in flight on, waiting at most `waitMs` for the network (0 from the
    // frame loop); calls its `done` once it ends.
    void Pump(int waitMs = 0);

    // The message as it goes on the wire (MIME, attachments in Base64).
    static std::string Compose(const SmtpSettings& settings, const MailMessage& message,
                               const std::string& boundary, std::string& error);

private:
    struct Transfer;
    SmtpSettings _settings;
    std::unique_ptr<Transfer> _transfer;
};

}  // namespace services
