#pragma once
#include <filesystem>
#include <string>
#include <vector>

// One broken rule of a level file.
struct LevelProblem {
    std::string file;
    std::string who;   // "actor 7", or "level" for the file as a whole
    std::string rule;  // actor-count, schema, unique-id, inside-battlefield, no-overlap, reachable,
                       // player-building, other-building
    std::string detail;
    std::string Text() const { return file + ": " + who + ": " + rule + ": " + detail; }
};

struct LevelCheckResult {
    bool isLevel = false;  // false: not a level at all (error says why)
    std::string error;
    std::vector<LevelProblem> problems;
    bool Passed() const { return isLevel && problems.empty(); }
};

// The part of the map both a 9:16 and a 9:20 phone show, centred on the origin.
struct Battlefield {
    float halfWidth = 0;
    float halfHeight = 0;
    static Battlefield Visible();
};

// Distance every actor's drawing keeps from the screen's edge.
inline constexpr float ScreenMargin = 0.15f;
// Footprints may share this much at their edges, so barrier walls can close their seams.
inline constexpr float OverlapTolerance = 0.05f;

// Checks one level's text: schema, ids, placement, overlaps, reachability by viable
// lines and ownership. Runs on a fresh engine with the assets found in `dataRoots`.
LevelCheckResult CheckLevelText(const std::string& text, const std::string& fileName,
                                const std::vector<std::filesystem::path>& dataRoots);
LevelCheckResult CheckLevelFile(const std::filesystem::path& file,
                                const std::vector<std::filesystem::path>& dataRoots);
