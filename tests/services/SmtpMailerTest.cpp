// The log mail against a real SMTP server started here: STARTTLS, a certificate
// authority made for the test, a login; the message as the server took it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "TestSmtp.h"
#include "TestWorld.h"
#include "services/SmtpMailer.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SmtpMailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = TestSmtpServer::Missing(); !missing.empty())
            GTEST_SKIP() << "needs " << missing << " (scripts/deps.sh test installs it)";
        server = std::make_unique<TestSmtpServer>(dir.Path(), "tester@example.org", "s3cret");
        ASSERT_GT(server->Port(), 0) << "the SMTP server did not start";
        std::ofstream(dir.Path() + "/log.txt") << "[Log] Battle 1 begins\n";
        std::ofstream(dir.Path() + "/replay.json") << "{\"steps\": []}\n";
    }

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
        m.attachments = {dir.Path() + "/log.txt", dir.Path() + "/replay.json"};
        std::optional<std::string> result;
        EXPECT_TRUE(mailer.Send(m, [&](const std::string& error) { result = error; }));
        EXPECT_FALSE(mailer.Send(m, [](const std::string&) {})) << "one mail in flight";
        for (int i = 0; i < 600 && !result; ++i) mailer.Pump(50);
        return result;
    }

    TempDir dir;
    std::unique_ptr<TestSmtpServer> server;
};

TEST_F(SmtpMailerTest, TheServerGetsTheMailWithItsRecipientsAndAttachments) {
    services::SmtpMailer mailer(Settings("s3cret", "ca"));
    const auto result = SendAndWait(mailer);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "");
    EXPECT_FALSE(mailer.Busy());
    const std::string envelope = Slurp(dir.Path() + "/inbox/1.rcpt");
    EXPECT_EQ(envelope, "tester@example.org\ndev@example.org\nqa@example.org\n");
    const std::string mail = Slurp(dir.Path() + "/inbox/1.eml");
    EXPECT_NE(mail.find("Subject: Log of a bug: the line would not break\r\n"), std::string::npos);
    EXPECT_NE(mail.find("To: <dev@example.org>, <qa@example.org>\r\n"), std::string::npos);
    EXPECT_NE(mail.find("filename=\"log.txt\""), std::string::npos);
    EXPECT_NE(mail.find("filename=\"replay.json\""), std::string::npos);
    // The replay's bytes, in Base64.
    EXPECT_NE(mail.find("eyJzdGVwcyI6IFtdfQo="), std::string::npos) << mail;
    EXPECT_EQ(mail.find("s3cret"), std::string::npos);
}

TEST_F(SmtpMailerTest, EachRefusalGivesItsReasonAndSendsNothing) {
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
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/inbox/1.eml"));
    }
}

}  // namespace
