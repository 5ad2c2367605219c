/*
 * Makes throwaway certificates with the openssl command, starts a Python SMTP server as a child
 * process and learns its process id and port from the lines it prints. The fixture's SetUp first
 * asks whether the tools are there, then starts the server on the test's own folder and writes the
 * two files to attach. Received later reads back what the server left in the inbox. A failed start
 * throws nothing: the port just stays 0, which SetUp asserts against.
 */
#include "TestSmtp.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool MakeAuthority(const std::string& dir, const std::string& name) {
    const std::string ca = dir + "/" + name;
    return Shell(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "/CN=" +
        name + " -keyout " + ca + ".key -out " + ca + ".pem");
}

bool MakeServerCertificate(const std::string& dir) {
    const std::string d = dir + "/";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it below.
    std::ofstream(d + "san.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    // The signing step needs ca.pem and ca.key in the same folder, so the authority "ca" must be
    // made before this is called.
    return Shell(
               "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "
               "/CN=127.0.0.1 -keyout " +
               d + "server.key -out " + d + "server.csr") &&
           Shell("openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
                 "ca.key -CAcreateserial -days 2 -extfile " + d + "san.ext -out " + d +
                 "server.pem");
}

}  // namespace

std::string TestSmtpServer::Missing() {
    if (!Shell("/usr/bin/python3 -c 'import aiosmtpd'")) return "python3-aiosmtpd";
    if (!Shell("openssl version")) return "openssl";
    return {};
}

TestSmtpServer::TestSmtpServer(const std::string& dir, const std::string& user,
                               const std::string& password)
    : _dir(dir) {
    // Creates dir too when it is absent, which the key files written next rely on.
    std::filesystem::create_directories(Inbox());
    if (!MakeAuthority(dir, "ca") || !MakeServerCertificate(dir) || !MakeAuthority(dir, "other"))
        return;
    // The server's first line says where it listens; its complaints about refused
    // handshakes are the tests' own doing and stay out of their output.
    const std::string command = "exec /usr/bin/python3 " + std::string(LINEHOLDS_FIXTURES) +
                                "/smtp/smtp_server.py " + dir + "/server.pem " + dir +
                                "/server.key " + Inbox() + " " + user + " " + password +
                                " 2>/dev/null & echo PID $!; wait";
    // exec turns the background shell into the server itself, so $! is the server's own id and a
    // signal sent to it reaches Python. The outer shell stays in wait until the server ends.
    _pipe = popen(command.c_str(), "r");
    char line[128];
    // Ends at the PORT line, or at the end of the output when the server dies before printing one;
    // the port is then still 0.
    while (_pipe && std::fgets(line, sizeof line, _pipe)) {
        if (std::sscanf(line, "PID %d", &_pid) == 1) continue;
        if (std::sscanf(line, "PORT %d", &_port) == 1) break;
    }
}

TestSmtpServer::~TestSmtpServer() {
    // The signal must come before pclose, which waits for the shell, which itself waits for the
    // server: the other order would block.
    if (_pid > 0) kill(_pid, SIGTERM);
    if (_pipe) pclose(_pipe);
}

void SmtpServerTest::SetUp() {
    if (const std::string missing = TestSmtpServer::Missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/deps.sh test installs it)";
    server = std::make_unique<TestSmtpServer>(dir.Path(), User, Password);
    ASSERT_GT(server->Port(), 0) << "the SMTP server did not start";
    std::ofstream(File("log.txt")) << "[Log] Battle 1 begins\n";
    std::ofstream(File("replay.json")) << "{\"steps\": []}\n";
}

std::string SmtpServerTest::Received(int n, const std::string& part) const {
    // A file that does not exist leaves the stream failed, nothing is copied, and the result is
    // empty.
    std::ifstream in(dir.Path() + "/inbox/" + std::to_string(n) + "." + part, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
