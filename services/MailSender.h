#pragma once
#include <functional>
#include <string>
#include <vector>

namespace services {

// A mail to send: attachments are files, read when the mail goes out.
struct MailMessage {
    std::string subject;
    std::vector<std::string> recipients;
    std::string body;
    std::vector<std::string> attachments;  // file paths; each goes under its own file name
};

// Sends one mail at a time; the result comes later, from the frame loop.
class MailSender {
public:
    // Empty `error` on success, else the reason in one line.
    using Done = std::function<void(const std::string& error)>;
    virtual ~MailSender() = default;
    // False (and no call of `done`) while a mail is still in flight.
    virtual bool Send(const MailMessage& message, Done done) = 0;
    virtual bool Busy() const = 0;
    // Gives up the mail in flight; its `done` is not called.
    virtual void Cancel() = 0;
};

}  // namespace services
