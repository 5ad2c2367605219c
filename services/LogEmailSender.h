#pragma once
#include <memory>
#include <string>

#include "services/LogMail.h"

// The log console's "Mail Export": mails the exported log file to the recipients of
// LogSetting through the installed sender, one mail in flight at a time. Every outcome
// is one log line; the console keeps working whatever the mail does.
class LogEmailSender {
public:
    static constexpr const char* Subject = "RVQ Log Mail";
    static constexpr const char* UserToken = "Log message";

    // The sender to deliver through (null: the unconfigured one). Owned from here on.
    static void Install(std::unique_ptr<ILogMailSender> sender);
    // `exportFile`: the file ExportLog just wrote; attached when it exists.
    static void SendEmail(const std::string& exportFile);
    static void CancelSend();
    // True while a mail is out and its completion has not come back.
    static bool InFlight();
    static void SendComplet(const LogMailResult& result);
    // The message SendEmail would send, from the settings and the export file.
    static LogMailMessage BuildMessage(const std::string& exportFile);
};
