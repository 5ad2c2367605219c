#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One bot game of a level.
struct PlayRun {
    std::uint32_t seed = 0;
    std::string result;      // won, lost, or none when the time ran out
    double seconds = 0;      // battle time to the result, or the whole run
    double playerShare = 0;  // fighting buildings the player held at the end, 0..1
};

// Every bot game of one level, with the figures a designer balances by.
struct LevelPlayStats {
    std::string file;
    int levelID = 0;
    std::vector<PlayRun> runs;

    int Wins() const;
    double WinRate() const;
    // Over the won games only; nothing when none was won.
    std::optional<double> MedianWinSeconds() const;
    std::optional<double> MinWinSeconds() const;
    std::optional<double> MaxWinSeconds() const;
    double MeanPlayerShare() const;
    // One line for people: win rate, time to win, share held.
    std::string Summary() const;
};

struct PlayOptions {
    int seeds = 5;  // games per level, seeds firstSeed, firstSeed + 1, ...
    std::uint32_t firstSeed = 1;
    double maxSeconds = 240;  // battle time before a game counts as not won
};

// Plays a level's text headless with the player bot, each game on a fresh engine.
// Nothing, with `error` set, when the text is not a playable level.
std::optional<LevelPlayStats> PlayLevelText(const std::string& text, const std::string& fileName,
                                            const PlayOptions& options,
                                            const std::vector<std::filesystem::path>& dataRoots,
                                            std::string& error);

// A level to play: the file it came from and its text.
struct LevelSource {
    std::string file;
    std::string text;
};

struct PlayedLevels {
    std::vector<LevelPlayStats> levels;  // the playable ones, in the order given
    std::vector<std::string> errors;     // one line for each file that is not a playable level
};

// Plays every level options.seeds times like PlayLevelText, the games spread over `jobs`
// worker processes; the figures do not depend on `jobs`. Nothing, with `error` set, when
// the workers failed.
std::optional<PlayedLevels> PlayLevels(const std::vector<LevelSource>& levels,
                                       const PlayOptions& options, int jobs,
                                       const std::vector<std::filesystem::path>& dataRoots,
                                       std::string& error);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);
// Pearson's correlation of two equally long series; 0 when either does not vary.
double Correlation(const std::vector<double>& x, const std::vector<double>& y);
// Spearman's rank correlation: Pearson's over the ranks, ties sharing their mean rank.
double RankCorrelation(const std::vector<double>& x, const std::vector<double>& y);
