#pragma once
// The shipped assets as the one folder a level check or a battle looks in.
#include <filesystem>
#include <vector>

inline std::vector<std::filesystem::path> Roots() {
    return {LINEHOLDS_SOURCE_ASSETS};
}
