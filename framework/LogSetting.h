#pragma once
#include <string>
#include <vector>

#include "framework/ScriptableSingleton.h"

// The tester log console's configuration asset "LogSetting": paging, the opening
// gesture, the export file and the log mail's addresses. The mail server's password
// belongs in the player's own copy of the asset (--data), never in the shipped one.
class LogSetting : public ScriptableSingleton<LogSetting> {
public:
    LogSetting() : _mailLogFileName("DefaultLogName.txt") {}

    std::vector<std::string> All;
    int PageLength = 100;
    float ClickInterval = 0.5f;
    int OpenEntryClickCount = 5;
    float OpenEntryHoldPointerTime = 3.f;
    std::string ExportFileSavePath = "log.txt";
    int FrontSize = 15;
    std::vector<std::string> MailToAccountList;
    std::string MailSenderAccount;
    std::string MailSenderPassword;
    std::string MailSMTPClient;

    const std::string& MailLogFileName() const { return _mailLogFileName; }
    // "{folder}/{ExportFileSavePath}" inside the game's data folder.
    std::string FullExportFileSavePath(const std::string& dataFolder) const;
    int MaxDisplayHeight() const { return FrontSize * PageLength - 350; }
    // An export path that would leave the data folder falls back to "log.txt".
    void HandleOnEnable() override;

    template <class IO>
    void Fields(IO& io) {
        io.Field("All", All);
        io.Field("PageLength", PageLength, 1, 100000);
        io.Field("ClickInterval", ClickInterval, 0.05f, 10.f);
        io.Field("OpenEntryClickCount", OpenEntryClickCount, 1, 100);
        io.Field("OpenEntryHoldPointerTime", OpenEntryHoldPointerTime, 0.f, 60.f);
        io.Field("ExportFileSavePath", ExportFileSavePath);
        io.Field("FrontSize", FrontSize, 6, 96);
        io.Field("MailToAccountList", MailToAccountList);
        io.Field("MailSenderAccount", MailSenderAccount);
        io.Field("MailSenderPassword", MailSenderPassword);
        io.Field("MailSMTPClient", MailSMTPClient);
    }

private:
    std::string _mailLogFileName;
};
