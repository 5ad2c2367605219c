/*
 * Runs the level tool in a child process through the shell and turns its exit code and printed
 * text into a LevelCheckOutcome. A missing tool or a failed start returns early with one
 * explanatory line.
 */
#include "main/LevelToolCheck.h"

#include <sys/wait.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Single quotes keep the shell from expanding spaces or `$` in a path. A quote inside closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

LevelCheckOutcome RunLevelToolCheck(const fs::path& levelTool, const std::string& dataFlag,
                                    const fs::path& file) {
    LevelCheckOutcome out;
    std::error_code ec;
    if (!fs::is_regular_file(levelTool, ec)) {
        out.lines.push_back("no leveltool beside the game (" + levelTool.string() + ")");
        return out;
    }
    std::string command = Quoted(levelTool.string());
    if (!dataFlag.empty()) command += " --data " + Quoted(dataFlag);
    // popen reads standard output alone, so 2>&1 brings the error text into the same pipe.
    command += " check " + Quoted(file.string()) + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        out.lines.push_back("leveltool could not be started");
        return out;
    }
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // pclose waits for the child and returns a wait status, which has to be unpacked; an end by
    // signal becomes -1.
    const int status = pclose(p);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string prefix = file.string() + ": ";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        // The summary is what `passed` says.
        if (line.rfind("leveltool: ", 0) == 0 && (line.find(" checked") != std::string::npos))
            continue;
        out.lines.push_back(line);
    }
    // Code 1 is a finished check that did not pass; others, such as the shell's 127 for a command
    // not found, mean no verdict.
    out.ran = code == 0 || code == 1;
    out.passed = code == 0;
    if (!out.ran && out.lines.empty())
        out.lines.push_back("leveltool check ended with code " + std::to_string(code));
    return out;
}
