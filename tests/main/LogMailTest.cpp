// The log console's "Mail Export" over SMTP, moved on by the frame loop: one mail in
// flight, one log line for how it ended, the export and the last replay attached.
#include <gtest/gtest.h>

#include "TestSmtp.h"
#include "TestWorld.h"
#include "main/ConsoleMailSender.h"
#include "main/TesterSettings.h"
#include "services/LogEmailSender.h"

namespace {

// Each test runs a mail through the static LogEmailSender against a local SMTP server. The
// installed sender works on this fixture's engine, so the mail moves on only while a test runs
// frames of tw.
class LogMailTest : public SmtpServerTest {
protected:
    // The sender is static and outlives a test, while the engine it was given does not; it is
    // removed here, before tw is destroyed.
    void TearDown() override { LogEmailSender::Install(nullptr); }
    // The settings as a tester writes them.
    services::SmtpSettings Settings(const std::string& password) {
        // The password goes into the JSON unescaped, so it must hold no quote or backslash.
        const std::string text = R"({"mail": {"host": "127.0.0.1", "port": )" +
                                 std::to_string(server->Port()) +
                                 R"(, "sender": "tester@example.org", "password": ")" + password +
                                 R"(", "recipients": ["dev@example.org"], "caFile": ")" +
                                 server->Authority("ca") + "\"}}";
        std::string error;
        TesterSettings s = ParseTesterSettings(text, "tester.json", error);
        EXPECT_EQ(error, "");
        // After a failed parse the test goes on with empty settings instead of reading an empty
        // optional.
        return s.mail.value_or(services::SmtpSettings{});
    }
    void InstallSender(const std::string& password) {
        const std::string replay = File("replay.json");
        // The path is captured by value because the sender keeps the callback after this function
        // returns.
        LogEmailSender::Install(std::make_unique<ConsoleMailSender>(tw.engine(), Settings(password),
                                                                    [replay] { return replay; }));
    }
    // Frames until the mail is through; the loop never waits on a clock.
    void RunUntilDone() {
        // The frame limit turns a mail that never ends into failed checks instead of a hung test.
        for (int i = 0; i < 2000000 && LogEmailSender::InFlight(); ++i) tw.Frame();
    }
    TestWorld tw;
};

TEST_F(LogMailTest, TheConsolesMailCarriesTheExportAndTheLastReplay) {
    InstallSender("s3cret");
    LogEmailSender::SendEmail(File("log.txt"));
    EXPECT_TRUE(LogEmailSender::InFlight());
    RunUntilDone();
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "compoleted"));
    const std::string mail = Received(1);
    EXPECT_NE(mail.find("Subject: " + std::string(LogEmailSender::Subject)), std::string::npos)
        << mail;
    EXPECT_NE(mail.find("dev@example.org"), std::string::npos) << mail;
    EXPECT_NE(mail.find("filename=\"replay.json\""), std::string::npos) << mail;
    EXPECT_NE(mail.find("filename=\"log.txt\""), std::string::npos) << mail;
    // Mails are numbered from 1, so an empty second one shows that the export was sent once.
    EXPECT_EQ(Received(2), "") << "one mail";
}

TEST_F(LogMailTest, ARefusedLoginIsOneErrorLineWithoutThePassword) {
    InstallSender("not-it");
    LogEmailSender::SendEmail(File("log.txt"));
    RunUntilDone();
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "the server refused the login"));
    // The wrong password is a distinctive text, so finding it in an error line could only mean
    // that the login data was logged.
    EXPECT_FALSE(tw.Logged(engine::LogType::Error, "not-it"));
    // The next one may go, and a cancel ends it at once.
    LogEmailSender::SendEmail(File("log.txt"));
    EXPECT_TRUE(LogEmailSender::InFlight());
    // No frame runs between the cancel and the checks, so the cancel itself must clear the flight
    // and write its error line.
    LogEmailSender::CancelSend();
    EXPECT_FALSE(LogEmailSender::InFlight());
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "Send canceled."));
}

TEST(TesterSettingsTest, EachBadFieldIsNamedAndKeepsTheDefaults) {
    // Each row breaks one rule and names the field the error must blame. In the last, JSON
    // decoding turns \r\n into a real line break, which in SMTP ends a command.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"replaysKept": 1001})", "\"replaysKept\""},
        {R"({"replaysKept": -1})", "\"replaysKept\""},
        {R"({"mail": {"port": 25}})", "\"mail.host\""},
        {R"({"mail": {"host": "a b", "sender": "x@y", "password": "p", "recipients": ["a@b"]}})",
         "\"mail.host\""},
        {R"({"mail": {"host": "h", "port": 0, "sender": "x@y", "password": "p", "recipients": ["a@b"]}})",
         "\"mail.port\""},
        {R"({"mail": {"host": "h", "sender": "nobody", "password": "p", "recipients": ["a@b"]}})",
         "\"mail.sender\""},
        {R"({"mail": {"host": "h", "sender": "x@y", "recipients": ["a@b"]}})", "\"mail.password\""},
        {R"({"mail": {"host": "h", "sender": "x@y", "password": "p", "recipients": []}})",
         "\"mail.recipients\""},
        {R"({"mail": {"host": "h", "sender": "x@y", "password": "p", "recipients": ["a@b\r\nRCPT"]}})",
         "\"mail.recipients\""},
    };
    for (const auto& c : cases) {
        std::string error;
        const TesterSettings s = ParseTesterSettings(c.text, "tester.json", error);
        EXPECT_NE(error.find("tester.json: " + std::string(c.field)), std::string::npos)
            << c.text << " gave " << error;
        // The defaults hold even where the bad field is the count itself: 1001 and -1 are dropped,
        // not clamped. One bad mail field discards the whole mail section.
        EXPECT_EQ(s.replaysKept, 10);
        EXPECT_FALSE(s.mail);
    }
    std::string error;
    // The accepted counterpart: 0 is a valid count, next to the refused -1, and a mail section
    // without a port gets 587.
    const TesterSettings s = ParseTesterSettings(
        R"({"replaysKept": 0, "mail": {"host": "mail.example.org", "sender": "x@y", "password": "p", "recipients": ["a@b"]}})",
        "tester.json", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.replaysKept, 0);
    // Stops the test here if there is no mail section, since the next check dereferences it.
    ASSERT_TRUE(s.mail);
    EXPECT_EQ(s.mail->port, 587);
}

}  // namespace
