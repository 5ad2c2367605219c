#pragma once
// Runs the leveltool program as a designer does, for the suites that test it whole.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct RunResult {
    int exitCode;
    std::string out;  // standard output and error together
};

inline RunResult RunTool(const std::string& args) {
    const std::string cmd = std::string(LINEHOLDS_LEVELTOOL_BINARY) + " " + args + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ShippedLevel(int n) {
    return ReadAll(std::filesystem::path(LINEHOLDS_SOURCE_ASSETS) / "Level" / (std::to_string(n) + ".json"));
}
