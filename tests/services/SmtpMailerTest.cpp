// The log mail against a real SMTP server started here: STARTTLS, a certificate
// authority made for the test, a login; the message as the server took it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestWorld.h"
#include "services/SmtpMailer.h"

namespace {

const std::string kServer = std::string(LINEHOLDS_FIXTURES) + "/smtp/smtp_server.py";

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
bool MakeAuthority(const std::string& dir, const std::string& name) {
    const std::string ca = dir + "/" + name;
    return Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                 " -keyout " + ca + ".key -out " + ca + ".pem");
}

bool MakeServerCertificate(const std::string& dir) {
    const std::string d = dir + "/";
    std::ofstream(d + "san.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    return Shell("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
                 "server.key -out " + d + "server.csr") &&
           Shell("openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
                 "ca.key -CAcreateserial -days 2 -extfile " + d + "san.ext -out " + d +
                 "server.pem");
}

// The server, from its first line ("PORT n") to SIGTERM.
class SmtpServer {
public:
    SmtpServer(const std::string& dir, const std::string& user, const std::string& password) {
        std::filesystem::create_directories(dir + "/inbox");
        const std::string command = "exec /usr/bin/python3 " + kServer + " " + dir +
                                    "/server.pem " + dir + "/server.key " + dir + "/inbox " + user +
                                    " " + password + " 2>/dev/null & echo PID $!; wait";
        _pipe = popen(command.c_str(), "r");
        char line[128];
        while (_pipe && std::fgets(line, sizeof line, _pipe)) {
            if (std::sscanf(line, "PID %d", &_pid) == 1) continue;
            if (std::sscanf(line, "PORT %d", &port) == 1) break;
        }
    }
    ~SmtpServer() {
        if (_pid > 0) kill(_pid, SIGTERM);
        if (_pipe) pclose(_pipe);
    }
    int port = 0;

private:
    FILE* _pipe = nullptr;
    int _pid = 0;
};

class SmtpMailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Shell("/usr/bin/python3 -c 'import aiosmtpd'") || !Shell("openssl version"))
            GTEST_SKIP() << "needs python3-aiosmtpd and openssl (scripts/deps.sh test)";
        ASSERT_TRUE(MakeAuthority(dir.Path(), "ca") && MakeServerCertificate(dir.Path()) &&
                    MakeAuthority(dir.Path(), "other"));
        server = std::make_unique<SmtpServer>(dir.Path(), "tester@example.org", "s3cret");
        ASSERT_GT(server->port, 0) << "the SMTP server did not start";
        std::ofstream(dir.Path() + "/log.txt") << "[Log] Battle 1 begins\n";
        std::ofstream(dir.Path() + "/replay.json") << "{\"steps\": []}\n";
    }

    services::SmtpSettings Settings(const std::string& password, const std::string& ca) {
        services::SmtpSettings s;
        s.host = "127.0.0.1";
        s.port = server->port;
        s.sender = "tester@example.org";
        s.password = password;
        s.recipients = {"dev@example.org", "qa@example.org"};
        s.caFile = dir.Path() + "/" + ca + ".pem";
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
    std::unique_ptr<SmtpServer> server;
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
            const int port = server->port;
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
