#pragma once
#include <cstdio>
#include <string>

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
