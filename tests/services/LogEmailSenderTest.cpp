/*
 * Checks how a log file becomes a mail, without sending one. The settings come from an overridden
 * resource, SendEmail builds the message, and the FakeSender keeps it along with its completion
 * callback until Answer runs that callback. From SendEmail to Answer one mail is in flight. The
 * sender and this flag are static, so each case installs its own sender and resets the state
 * afterwards.
 */
#include "services/LogEmailSender.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "framework/LogSetting.h"
#include "framework/StaticReset.h"

namespace {

// Keeps the mails it is given and answers when the test says so.
struct FakeSender : ILogMailSender {
    // Kept outside the sender because Install takes ownership of that; the fixture can still read
    // the records here.
    struct Shared {
        std::vector<LogMailMessage> sent;
        std::vector<std::function<void(LogMailResult)>> pending;
        int cancels = 0;
    };
    explicit FakeSender(Shared& s) : shared(s) {}
    void Send(const LogMailMessage& m, std::function<void(LogMailResult)> done) override {
        shared.sent.push_back(m);
        shared.pending.push_back(std::move(done));
    }
    void Cancel() override { ++shared.cancels; }
    Shared& shared;
};

class LogEmailSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.engine().resources().SetOverride(
            "LogSetting", R"({"MailToAccountList": ["qa@example.org", "lead@example.org"],
                              "MailSenderAccount": "tester@example.org",
                              "MailSenderPassword": "hunter2", "MailSMTPClient": "smtp.example.org"})");
        LogEmailSender::Install(std::make_unique<FakeSender>(fake));
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // case sends it.
        std::ofstream(file) << "line 1\n";
    }
    // Runs while fake, to which the installed sender refers, still exists.
    void TearDown() override { Tessel::StaticReset::ResetAll(); }
    void Answer(LogMailStatus status, std::string error = {}) {
        // Needs a pending send. The callback leaves the list before it runs, so a send started
        // from inside it would not disturb the entry being answered.
        auto done = std::move(fake.pending.back());
        fake.pending.pop_back();
        done({status, std::move(error)});
    }
    TestWorld tw;
    TempDir dir;
    // Must stay below dir, since members are initialised in the order they are declared.
    std::string file = dir.Path() + "/log.txt";
    FakeSender::Shared fake;
};

TEST_F(LogEmailSenderTest, TheMessageComesFromTheSettingsAndCarriesTheExport) {
    LogEmailSender::SendEmail(file);
    ASSERT_EQ(fake.sent.size(), 1u);
    const LogMailMessage& m = fake.sent[0];
    EXPECT_EQ(m.from, "tester@example.org");
    EXPECT_EQ(m.to, (std::vector<std::string>{"qa@example.org", "lead@example.org"}));
    EXPECT_EQ(m.subject, "RVQ Log Mail");
    EXPECT_EQ(m.body, "Attachment: DefaultLogName.txt");
    ASSERT_EQ(m.attachments.size(), 1u);
    // The attachment has a fixed name of its own; the file on disk is called log.txt.
    EXPECT_EQ(m.attachments[0].name, "DefaultLogName.txt");
    EXPECT_EQ(m.attachments[0].path, file);
    EXPECT_TRUE(tw.log().Contains("add attachment " + file));
    EXPECT_TRUE(tw.log().Contains("tester@example.org Send To qa@example.org... "));
    EXPECT_FALSE(tw.log().Contains("hunter2")) << "the password is never logged";

    // Without an export file the mail goes out bare.
    Answer(LogMailStatus::Sent);
    // The answer above has to come first: with a mail still out, this call would cancel that one
    // and send nothing.
    LogEmailSender::SendEmail(dir.Path() + "/none.txt");
    EXPECT_TRUE(fake.sent.back().attachments.empty());
}

TEST_F(LogEmailSenderTest, OneMailInFlightAndEachOutcomeIsOneLine) {
    LogEmailSender::SendEmail(file);
    EXPECT_TRUE(LogEmailSender::InFlight());
    // A second press while the first is out cancels it and waits for its answer.
    LogEmailSender::SendEmail(file);
    EXPECT_EQ(fake.cancels, 1);
    EXPECT_EQ(fake.sent.size(), 1u);
    // Cancel alone does not end the flight; the sender's answer does.
    Answer(LogMailStatus::Cancelled);
    EXPECT_TRUE(tw.log().Contains("[Log message] Send canceled."));
    EXPECT_FALSE(LogEmailSender::InFlight());
    LogEmailSender::CancelSend();
    EXPECT_EQ(fake.cancels, 1) << "nothing to cancel after the answer";

    const struct {
        LogMailStatus status;
        std::string error, line;
        engine::LogType type;
    } outcomes[] = {
        {LogMailStatus::Failed, "Login denied", "[Log message] Login denied",
         engine::LogType::Error},
        {LogMailStatus::Sent, "",
         "Log Send To tester@example.orgqa@example.org  compoleted userState:Log message",
         engine::LogType::Log},
    };
    for (auto& o : outcomes) {
        LogEmailSender::SendEmail(file);
        // Counted after SendEmail has written its own lines, so the one extra line must come from
        // the answer.
        const std::size_t before = tw.log().Lines().size();
        Answer(o.status, o.error);
        ASSERT_EQ(tw.log().Lines().size(), before + 1) << o.line;
        EXPECT_EQ(tw.log().Lines().back().type, o.type);
        EXPECT_NE(tw.log().Lines().back().text.find(o.line), std::string::npos) << o.line;
        EXPECT_FALSE(LogEmailSender::InFlight());
    }
}

TEST_F(LogEmailSenderTest, WithoutAMailServerTheSendSaysSo) {
    // Replaces the fake from SetUp with no sender at all. The send must then log its reason and
    // not stay marked as in flight, which would block the next one.
    LogEmailSender::Install(nullptr);
    LogEmailSender::SendEmail(file);
    EXPECT_TRUE(tw.log().Contains("mail not configured"));
    EXPECT_FALSE(LogEmailSender::InFlight());
}

}  // namespace
