#include "TestProcess.h"

#include <sys/wait.h>

#include <cstdio>

ProgramRun RunProgram(const std::string& program, const std::string& args, ErrorOutput errors,
                      const std::string& prefix) {
    const char* redirect = errors == ErrorOutput::Merged ? " 2>&1" : errors == ErrorOutput::Dropped ? " 2>/dev/null" : " 2>&1 >/dev/null";
    const std::string command = prefix + program + " " + args + redirect;
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) r.out.append(buffer, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
