#include "TestProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace {
// What a sanitizer's report makes the program exit with, told apart from the exit codes
// the game and the tools use, so that a test which expects a failure still sees it.
constexpr int SanitizerExitCode = 86;
}  // namespace

ProgramRun RunProgram(const std::string& program, const std::string& args, ErrorOutput errors,
                      const std::string& prefix) {
    const std::string sanitizers = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=" +
                                   std::to_string(SanitizerExitCode) +
                                   "\" UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=" +
                                   std::to_string(SanitizerExitCode) + "\" ";
    const char* redirect = errors == ErrorOutput::Merged    ? " 2>&1"
                           : errors == ErrorOutput::Dropped ? " 2>/dev/null"
                                                            : " 2>&1 >/dev/null";
    const std::string command = sanitizers + prefix + program + " " + args + redirect;
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) r.out.append(buffer, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_NE(r.exitCode, SanitizerExitCode)
        << "a sanitizer reported a fault in: " << program << " " << args << "\n"
        << r.out;
    return r;
}
