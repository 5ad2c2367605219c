#pragma once
#include <string>

// What a program started by a test printed, and how it ended.
struct ProgramRun {
    int exitCode = -1;  // -1 when it could not start or did not exit by itself (a signal)
    std::string out;
};

// Where the program's standard error goes: into `out` with its output, nowhere, or
// into `out` alone while its output is dropped.
enum class ErrorOutput { Merged, Dropped, Only };

// Runs `program args` through the shell; `prefix` goes before it (an `env` call).
ProgramRun RunProgram(const std::string& program, const std::string& args,
                      ErrorOutput errors = ErrorOutput::Merged, const std::string& prefix = "");
