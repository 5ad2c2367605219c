/*
 * Sends the exported log as one mail at a time through a replaceable sender and turns each result
 * into a log line. The sender, the flag for a finished mail and a generation counter live in one
 * shared state object. SendEmail first cancels what is out, then builds the message, marks it as
 * out and hands it over with a callback. That callback leads to SendComplet, which frees the slot
 * for the next mail.
 */
#include "services/LogEmailSender.h"

#include <filesystem>

#include "framework/Log.h"
#include "framework/LogSetting.h"
#include "framework/StaticReset.h"

namespace {

struct MailState {
    std::unique_ptr<ILogMailSender> sender;
    bool sent = true;  // the sent flag: no mail is out
    // Bumped by each send so that a late completion of an older one changes nothing.
    int generation = 0;
};

// Created on first use and never deleted, so it can still be reached while other statics are being
// destroyed. The reset hook is registered once, along with the creation; it drops the sender and
// frees the slot but leaves the generation count as it is.
MailState& State() {
    static MailState* state = [] {
        auto* s = new MailState;
        Tessel::StaticReset::Register([] {
            State().sender.reset();
            State().sent = true;
        });
        return s;
    }();
    return *state;
}

// Falls back to the unconfigured sender when none was installed, when null was installed or after
// a static reset, so a send always has something to answer it.
ILogMailSender& Sender() {
    MailState& s = State();
    if (!s.sender) s.sender = std::make_unique<UnconfiguredLogMailSender>();
    return *s.sender;
}

}  // namespace

void UnconfiguredLogMailSender::Send(const LogMailMessage& /*message*/,
                                     std::function<void(LogMailResult)> done) {
    // Completes inside the call, before Send returns, so the caller must have its own state in
    // order beforehand. The text depends on the settings: an empty MailSMTPClient gives the first
    // message, a filled one the second.
    done({LogMailStatus::Failed, LogSetting::Instance().MailSMTPClient.empty()
                                     ? "mail not configured: LogSetting.json has no MailSMTPClient"
                                     : "mail not configured: tester.json in the data folder "
                                       "has no \"mail\" record"});
}

void LogEmailSender::Install(std::unique_ptr<ILogMailSender> sender) {
    State().sender = std::move(sender);
    State().sent = true;
}

bool LogEmailSender::InFlight() {
    return !State().sent;
}

LogMailMessage LogEmailSender::BuildMessage(const std::string& exportFile) {
    const LogSetting& setting = LogSetting::Instance();
    LogMailMessage m;
    m.from = setting.MailSenderAccount;
    m.to = setting.MailToAccountList;
    m.subject = Subject;
    m.body = "Attachment: " + setting.MailLogFileName();
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; an empty path or a missing
    // file just yields a mail without attachment.
    if (!exportFile.empty() && std::filesystem::is_regular_file(exportFile, ec)) {
        Tessel::Log::Info("add attachment " + exportFile);
        m.attachments.push_back({setting.MailLogFileName(), exportFile});
    }
    return m;
}

void LogEmailSender::SendEmail(const std::string& exportFile) {
    CancelSend();
    MailState& s = State();
    // A sender that reports the cancellation from within Cancel has already set the flag back
    // through SendComplet, and the new mail goes out. Otherwise this request is dropped, not
    // queued.
    if (!s.sent) {
        // The cancelled mail has not reported back yet; a second one would overtake it.
        Tessel::Log::Warning("[" + std::string(UserToken) +
                             "] A log mail is still being sent; try again when it is done.");
        return;
    }
    LogMailMessage message = BuildMessage(exportFile);
    // Must come before Send: a sender may complete at once, and clearing the flag afterwards would
    // leave the slot taken for good.
    s.sent = false;
    const int generation = ++s.generation;
    Tessel::Log::Info(message.from + " Send To " + (message.to.empty() ? "" : message.to[0]) +
                      "... ");
    Sender().Send(message, [generation](LogMailResult result) {
        // With generation 3 captured here and 4 already started, the completion of 3 is ignored
        // and cannot mark mail 4 as finished.
        if (generation != State().generation) return;
        SendComplet(result);
    });
}

void LogEmailSender::CancelSend() {
    if (State().sender && !State().sent) State().sender->Cancel();
}

void LogEmailSender::SendComplet(const LogMailResult& result) {
    const std::string token = UserToken;
    switch (result.status) {
        case LogMailStatus::Cancelled:
            Tessel::Log::Error("[" + token + "] Send canceled.");
            break;
        case LogMailStatus::Failed:
            Tessel::Log::Error("[" + token + "] " + result.error);
            break;
        case LogMailStatus::Sent: {
            const LogSetting& setting = LogSetting::Instance();
            Tessel::Log::Info(
                "Log Send To " + setting.MailSenderAccount +
                (setting.MailToAccountList.empty() ? "" : setting.MailToAccountList[0]) +
                "  compoleted userState:" + token);
            break;
        }
    }
    // Reached for every status, so a failed or cancelled mail frees the slot just as a sent one
    // does.
    State().sent = true;
}
