// The log mail against a real SMTP server started here: STARTTLS, a certificate
// authority made for the test, a login; the message as the server took it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSmtp.h"
#include "services/SmtpMailer.h"

namespace {

// Builds on a fixture that runs the server; the tests choose only the password and the authority
// that the client is to believe in.
class SmtpMailerTest : public SmtpServerTest {
protected:
    // Reads the port and the authority file from the running server, so it has to be called while
    // server still exists. The name "ca" selects the authority that the server's certificate
    // verifies against, and "other" one that it does not.
    services::SmtpSettings Settings(const std::string& password, const std::string& ca) {
        services::SmtpSettings s;
        s.host = "127.0.0.1";
        s.port = server->Port();
        s.sender = "tester@example.org";
        s.password = password;
        s.recipients = {"dev@example.org", "qa@example.org"};
        s.caFile = server->Authority(ca);
        return s;
    }

    // Sends and pumps until the result; the pump waits on the sockets, never on a clock.
    std::optional<std::string> SendAndWait(services::SmtpMailer& mailer) {
        services::MailMessage m;
        m.subject = "Log of a bug: the line would not break";
        m.recipients = {"dev@example.org", "qa@example.org"};
        m.body = "What happened.\n";
        m.attachments = {File("log.txt"), File("replay.json")};
        std::optional<std::string> result;
        // The result lands in a local, which is fine because the pumping happens before this
        // function returns. The second Send must be refused while the first mail is under way, and
        // its callback is not expected to matter.
        EXPECT_TRUE(mailer.Send(m, [&](const std::string& error) { result = error; }));
        EXPECT_FALSE(mailer.Send(m, [](const std::string&) {})) << "one mail in flight";
        // Gives up after 600 pumps. The result is then still unset, which the tests catch with
        // ASSERT_TRUE before they read it.
        for (int i = 0; i < 600 && !result; ++i) mailer.Pump(50);
        return result;
    }
};

TEST_F(SmtpMailerTest, TheServerGetsTheMailWithItsRecipientsAndAttachments) {
    services::SmtpMailer mailer(Settings("s3cret", "ca"));
    const auto result = SendAndWait(mailer);
    ASSERT_TRUE(result);
    // An empty text means success, so a result that never came and a result without an error have
    // to be told apart by the optional.
    EXPECT_EQ(*result, "");
    EXPECT_FALSE(mailer.Busy());
    // The first line is the sender, followed by the recipients in the order they were given.
    const std::string envelope = Received(1, "rcpt");
    EXPECT_EQ(envelope, "tester@example.org\ndev@example.org\nqa@example.org\n");
    const std::string mail = Received(1);
    EXPECT_NE(mail.find("Subject: Log of a bug: the line would not break\r\n"), std::string::npos);
    EXPECT_NE(mail.find("To: <dev@example.org>, <qa@example.org>\r\n"), std::string::npos);
    EXPECT_NE(mail.find("filename=\"log.txt\""), std::string::npos);
    EXPECT_NE(mail.find("filename=\"replay.json\""), std::string::npos);
    // The replay's bytes, in Base64.
    EXPECT_NE(mail.find("eyJzdGVwcyI6IFtdfQo="), std::string::npos) << mail;
    EXPECT_EQ(mail.find("s3cret"), std::string::npos);
}

TEST_F(SmtpMailerTest, EachRefusalGivesItsReasonAndSendsNothing) {
    // Each row departs from the working setup in one respect, so the reason found can only come
    // from that one.
    const struct {
        const char* name;
        std::string password, ca;
        bool down;
        const char* reason;
    } cases[] = {
        {"wrong password", "wrong", "ca", false, "refused the login"},
        {"certificate of another authority", "s3cret", "other", false, "did not verify"},
        {"server down", "s3cret", "ca", true, "down or cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Settings(c.password, c.ca);
        // The server goes away after Settings has read from it, which leaves the mailer calling a
        // port where nobody listens. This row has to stay last, because Settings in a later row
        // would need the server again.
        if (c.down) {
            const int port = server->Port();
            server.reset();
            settings.port = port;
        }
        services::SmtpMailer mailer(settings);
        const auto result = SendAndWait(mailer);
        ASSERT_TRUE(result);
        EXPECT_NE(result->find(c.reason), std::string::npos) << *result;
        EXPECT_EQ(result->find(c.password), std::string::npos) << "no password in the reason";
        EXPECT_EQ(Received(1), "") << "nothing sent";
    }
}

}  // namespace
