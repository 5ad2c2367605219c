#pragma once
// Runs the leveltool program as a designer does, for the suites that test it whole.
#include <filesystem>
#include <fstream>
#include <string>

#include "TestProcess.h"
#include "engine/FileIO.h"

inline ProgramRun RunTool(const std::string& args) {
    return RunProgram(LINEHOLDS_LEVELTOOL_BINARY, args);
}

inline std::string ReadAll(const std::filesystem::path& p) {
    return engine::ReadWholeFile(p).value_or("");
}

inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ShippedLevel(int n) {
    return ReadAll(std::filesystem::path(LINEHOLDS_SOURCE_ASSETS) / "Level" /
                   (std::to_string(n) + ".json"));
}
