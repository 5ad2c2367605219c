#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "TestWorld.h"

// A real SMTP server for a test: python3-aiosmtpd with STARTTLS required, a login, and a
// certificate signed by a throwaway authority ("ca.pem" in the folder); "other.pem" is an
// authority that signed nothing. Each message it takes lands in `dir`/inbox as <n>.eml,
// its envelope in <n>.rcpt. Stopped when the object goes.
class TestSmtpServer {
public:
    // Empty when the server can run here, else what is missing.
    static std::string Missing();
    TestSmtpServer(const std::string& dir, const std::string& user, const std::string& password);
    ~TestSmtpServer();
    TestSmtpServer(const TestSmtpServer&) = delete;
    TestSmtpServer& operator=(const TestSmtpServer&) = delete;

    int Port() const { return _port; }  // 0 when it did not start
    std::string Authority(const std::string& name) const { return _dir + "/" + name + ".pem"; }
    std::string Inbox() const { return _dir + "/inbox"; }

private:
    std::string _dir;
    FILE* _pipe = nullptr;
    int _pid = 0;
    int _port = 0;
};

// A test that mails through a TestSmtpServer in a folder of its own, skipped where the
// server cannot run. The folder holds the two files a log mail attaches, "log.txt" and
// "replay.json".
class SmtpServerTest : public ::testing::Test {
protected:
    static constexpr const char* User = "tester@example.org";
    static constexpr const char* Password = "s3cret";

    void SetUp() override;
    // What the server took as its n-th message (from 1): "eml" the mail, "rcpt" its
    // envelope; empty when there is none.
    std::string Received(int n, const std::string& part = "eml") const;
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }

    TempDir dir;
    std::unique_ptr<TestSmtpServer> server;
};
