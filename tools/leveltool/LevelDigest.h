#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// 64-bit FNV-1a.
std::uint64_t Fnv1a64(std::string_view bytes);

// The report `game --headless --level N --autoplay --seed S` prints for this level text
// as level N, to the last byte, played here on a fresh engine set up as the game sets up
// its own. Nothing, with `error` set, when the text is not a playable level.
std::optional<std::string> HeadlessReportText(const std::string& levelText,
                                              const std::string& fileName, int level,
                                              std::uint32_t seed,
                                              const std::vector<std::filesystem::path>& dataRoots,
                                              std::string& error);

// Level number to the digest of its report. The file holds a comment header and one
// line per level: the number and 16 hex digits.
using LevelDigests = std::map<int, std::uint64_t>;
// `rewrite` is the command that makes the file, told in its header.
std::string FormatDigests(const LevelDigests& digests, const std::string& rewrite);
// Nothing, with `error` naming the file and the line, for anything but that format.
std::optional<LevelDigests> ParseDigests(const std::string& text, const std::string& fileName,
                                         std::string& error);
// One line per level whose digest differs from the one on file, is missing from it, or is
// on file but was not played.
std::vector<std::string> CompareDigests(const LevelDigests& onFile, const LevelDigests& now,
                                        const std::string& fileName);
