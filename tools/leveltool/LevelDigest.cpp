/*
 * Fingerprints how a level plays out, so that a change in battle behaviour shows up as a changed
 * number. HeadlessReportText plays one level text with a given seed and returns the report, and
 * Fnv1a64 reduces such bytes to 64 bits. FormatDigests and ParseDigests write and read the file of
 * expected digests, and CompareDigests lists the differences from a new run. The writer and the
 * reader share one line format, so Hex, ParseLine and the header must change together.
 */
#include "tools/leveltool/LevelDigest.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "battle/LevelLoader.h"
#include "engine/Engine.h"
#include "main/GameOptions.h"
#include "main/HeadlessRunner.h"
#include "platform/Letterbox.h"
#include "tools/leveltool/ToolEngine.h"

namespace fs = std::filesystem;

namespace {

constexpr int MaxLevelNumber = 1000000;  // as the game's --level takes

// Zero-padded to 16 digits, the exact length ParseLine demands; the buffer has one more byte for
// the terminator.
std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool ParseLine(const std::string& line, int& level, std::uint64_t& digest) {
    // The space may sit at index 1 to 7, since MaxLevelNumber has 7 digits, and 16 digits must
    // follow it. For "12 00000000000000ff" space is 2 and the length 19, giving level 12 and
    // digest 255.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0 || space > 7 || line.size() != space + 17)
        return false;
    long long n = 0;
    for (std::size_t i = 0; i < space; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
        n = n * 10 + (line[i] - '0');
    }
    if (line[0] == '0' || n < 1 || n > MaxLevelNumber) return false;
    std::uint64_t d = 0;
    for (std::size_t i = space + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') {
            d = d << 4 | static_cast<std::uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = d << 4 | static_cast<std::uint64_t>(c - 'a' + 10);
        } else {
            return false;
        }
    }
    level = static_cast<int>(n);
    digest = d;
    return true;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Reading as unsigned char keeps bytes from 0x80 up from being sign-extended before the XOR.
    // The multiplication wraps modulo 2^64, which the hash relies on.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::optional<std::string> HeadlessReportText(const std::string& levelText,
                                              const std::string& fileName, int level,
                                              std::uint32_t seed,
                                              const std::vector<fs::path>& dataRoots,
                                              std::string& error) {
    // The game's own defaults: its headless options, window and screen density.
    const GameOptions game;
    const engine::Rect view = platform::GameViewRect(game.windowWidth, game.windowHeight);
    ToolEngine tool(dataRoots, engine::Screen{static_cast<int>(view.width),
                                              static_cast<int>(view.height), 160});
    // Parsed only to reject bad text early; the result is dropped, as the run takes the level from
    // the override below.
    if (!LevelLoader::ParseLevelConfig(levelText, fileName)) {
        error = fileName + ": not a level file";
        return std::nullopt;
    }
    // The override has to stand before Prepare, under the name built from the fixed-up number, so
    // that the run plays this text.
    tool.engine().resources().SetOverride("Level/" + std::to_string(LevelLoader::FixLevelID(level)),
                                          levelText);
    HeadlessOptions run = game.battle;
    run.level = level;
    run.autoplay = true;
    run.seed = seed;
    // The battle as it always began: on the run's first frame, the loading done in no time.
    run.skipLoadingWait = true;
    HeadlessRunner runner(tool.engine());
    if (!runner.Prepare(run, error)) {
        error = fileName + ": " + error;
        return std::nullopt;
    }
    runner.Run();
    // Indentation and final newline are part of the report's bytes: changing either would change
    // its digest.
    return runner.Report().dump(2) + "\n";
}

// Header lines start with '#', which ParseDigests skips, so rewrite must not contain a line break.
// The map's order gives ascending levels and thus small diffs.
std::string FormatDigests(const LevelDigests& digests, const std::string& rewrite) {
    std::string out =
        "# Per level: its number and the 64-bit FNV-1a of the report that\n"
        "#   game --headless --level N --autoplay --seed 1 --skip-loading-wait\n"
        "# prints. When a change is meant to move battles, rewrite this file with\n"
        "#   " +
        rewrite +
        "\n"
        "# and commit it: the diff shows which levels moved.\n";
    for (const auto& [level, digest] : digests)
        out += std::to_string(level) + " " + Hex(digest) + "\n";
    return out;
}

std::optional<LevelDigests> ParseDigests(const std::string& text, const std::string& fileName,
                                         std::string& error) {
    LevelDigests out;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = fileName + ": line " + std::to_string(number);
        int level = 0;
        std::uint64_t digest = 0;
        if (!ParseLine(line, level, digest)) {
            error = where + ": expected a level number (1 to " + std::to_string(MaxLevelNumber) +
                    ") and 16 lower-case hex digits, got '" + line + "'";
            return std::nullopt;
        }
        if (!out.emplace(level, digest).second) {
            error = where + ": level " + std::to_string(level) + " is listed twice";
            return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string> CompareDigests(const LevelDigests& onFile, const LevelDigests& now,
                                        const std::string& fileName) {
    std::vector<std::string> lines;
    for (const auto& [level, digest] : now) {
        auto it = onFile.find(level);
        if (it == onFile.end()) {
            lines.push_back("level " + std::to_string(level) + ": not in " + fileName +
                            " (report " + Hex(digest) + ")");
        } else if (it->second != digest) {
            lines.push_back("level " + std::to_string(level) + ": the report changed (" +
                            Hex(it->second) + " in " + fileName + ", now " + Hex(digest) + ")");
        }
    }
    // The first pass cannot see levels that only the file has, hence this second one. An empty
    // result means that both sides agree.
    for (const auto& [level, digest] : onFile) {
        if (!now.count(level))
            lines.push_back("level " + std::to_string(level) + ": in " + fileName +
                            " but not played");
    }
    return lines;
}
