#pragma once
#include <functional>
#include <string>
#include <vector>

// The tester's log mail as the console hands it to whatever delivers it. The server,
// login and password are the sender's own business (from the settings), never part
// of the message, so that nothing here can leak them into a log line.
struct LogMailAttachment {
    std::string name;  // as the recipient sees it
    std::string path;  // the file to attach
};

struct LogMailMessage {
    std::string from;
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    std::vector<LogMailAttachment> attachments;
};

enum class LogMailStatus : int { Sent = 0, Failed = 1, Cancelled = 2 };

struct LogMailResult {
    LogMailStatus status = LogMailStatus::Failed;
    std::string error;  // why it failed, for one log line; empty when sent
};

// Delivers one log mail at a time. `done` is called exactly once per Send, on the main
// thread, also when the send fails at once or is cancelled. The console never starts a
// second Send before the first one's `done` (see LogEmailSender).
class ILogMailSender {
public:
    virtual ~ILogMailSender() = default;
    virtual void Send(const LogMailMessage& message, std::function<void(LogMailResult)> done) = 0;
    // Asks the send in flight to stop; its `done` then reports Cancelled (or how it ended).
    virtual void Cancel() = 0;
};

// Stands in when no mail server is set up: every send fails with "mail not configured".
class UnconfiguredLogMailSender final : public ILogMailSender {
public:
    void Send(const LogMailMessage& message, std::function<void(LogMailResult)> done) override;
    void Cancel() override {}
};
