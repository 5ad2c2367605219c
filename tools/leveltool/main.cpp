// leveltool: checks, plays, charts and generates level files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "tools/leveltool/LevelBalance.h"
#include "tools/leveltool/LevelCheck.h"
#include "tools/leveltool/LevelDigest.h"
#include "tools/leveltool/LevelGenerator.h"
#include "tools/leveltool/LevelPlay.h"
#include "tools/leveltool/NPOIExcelReader.h"
#include "tools/leveltool/ReportChart.h"
#include "tools/leveltool/ToolEngine.h"
#include "tools/leveltool/WorkerPool.h"

namespace fs = std::filesystem;

namespace {

// Exit codes: a rule failed, or the input was not what the command needs.
constexpr int ExitProblems = 1;
// main folds the parser's own error codes into this one, so a calling script has 0, 1 and 2 to
// tell apart.
constexpr int ExitBadInput = 2;

// "5-12" or "7".
bool ParseRange(const std::string& text, int& lo, int& hi) {
    // stoi reports how many characters it used, which shows whether a second number follows.
    // "5-12" gives 5 and 12, "7" gives 7 twice, and "12-5" is refused. "5-" fails because stoi
    // throws on the empty rest, as it does on a number too large for int. lo and hi may already
    // have changed when the result is false.
    try {
        std::size_t used = 0;
        lo = std::stoi(text, &used);
        if (used == text.size()) {
            hi = lo;
            return true;
        }
        if (text[used] != '-') return false;
        const std::string rest = text.substr(used + 1);
        hi = std::stoi(rest, &used);
        return used == rest.size() && lo <= hi;
    } catch (const std::exception&) {
        return false;
    }
}

// CLI::Range lets "nan" through (every comparison with it is false).
CLI::Validator FiniteRange(double lo, double hi) {
    // This text becomes the validator's description, which CLI11 shows for the option in the help.
    char name[64];
    std::snprintf(name, sizeof name, "NUMBER in [%g - %g]", lo, hi);
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            // strtod stops at the first character it cannot use, so "3x" leaves end on the x.
            // Empty text has to be tested separately, because end then points at the terminator as
            // it does after a good number. The bounds are captured by value since the validator
            // outlives this call.
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
                char buf[96];
                std::snprintf(buf, sizeof buf, " is not a number from %g to %g", lo, hi);
                return "Value " + text + buf;
            }
            return {};
        },
        name);
}

// Most worker processes a command may start: more than any machine it runs on has cores.
constexpr int MaxJobs = 64;

// The level files of a folder, numbered ones first in their order, then the rest by name.
// Nothing, after saying why, when it is no folder or holds no level file.
std::optional<std::vector<std::pair<long long, std::string>>> ListLevelFolder(
    const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "leveltool: %s: not a folder of levels\n", dir.c_str());
        return std::nullopt;
    }
    std::vector<std::pair<long long, std::string>> files;
    // A folder that cannot be opened yields no entries here and ends in the message about an empty
    // folder below.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string stem = e.path().stem().string();
        // The number for files whose name is not one. It is above 1.09 million million, while the
        // longest stem accepted as a number has 11 digits, so these files sort last. RunDigest
        // also relies on it being out of its range.
        long long n = 1LL << 40;
        if (!stem.empty() && stem.size() < 12 &&
            std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            n = std::stoll(stem);
        files.emplace_back(n, e.path().string());
    }
    // Pairs compare by number first and path second, so 2.json comes before 10.json, and files
    // that share a number are ordered by path.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "leveltool: %s: no level files (*.json) in the folder\n", dir.c_str());
        return std::nullopt;
    }
    return files;
}

// True when `target` names one of the files, which a command that only reads them must not replace.
bool IsOneOf(const std::string& target, const std::vector<std::string>& files) {
    std::error_code ec;
    for (const auto& f : files) {
        // Both sides are resolved, so a relative path, a ".." or a symbolic link to a level is
        // still recognised. The weak form is needed because the target often does not exist yet.
        if (fs::weakly_canonical(target, ec) == fs::weakly_canonical(f, ec)) return true;
    }
    return false;
}

// Problems go to stdout and everything else to stderr, so the list can be piped on its own. A file
// that is no level does not stop the others from being checked, but its exit code outranks that of
// rule problems.
int RunCheck(const std::vector<std::string>& files, const std::vector<fs::path>& roots) {
    bool badInput = false;
    std::size_t problems = 0;
    for (const auto& f : files) {
        const LevelCheckResult r = CheckLevelFile(f, roots);
        if (!r.isLevel) {
            std::fprintf(stderr, "leveltool: %s\n", r.error.c_str());
            badInput = true;
            continue;
        }
        for (const auto& p : r.problems) std::printf("%s\n", p.Text().c_str());
        problems += r.problems.size();
    }
    if (badInput) return ExitBadInput;
    if (problems > 0) {
        std::fprintf(stderr, "leveltool: %zu problem(s) in %zu file(s) checked\n", problems,
                     files.size());
        return ExitProblems;
    }
    std::fprintf(stderr, "leveltool: %zu level(s) checked, all pass\n", files.size());
    return 0;
}

nlohmann::ordered_json StatsJson(const LevelPlayStats& s) {
    nlohmann::ordered_json j;
    j["file"] = s.file;
    j["levelID"] = s.levelID;
    j["games"] = s.runs.size();
    j["wins"] = s.Wins();
    j["winRate"] = s.WinRate();
    // A level without a win has none of the three time keys, rather than a zero that would read as
    // a very fast win. Readers of the JSON must expect them to be missing.
    if (auto m = s.MedianWinSeconds()) {
        j["medianWinSeconds"] = *m;
        j["minWinSeconds"] = *s.MinWinSeconds();
        j["maxWinSeconds"] = *s.MaxWinSeconds();
    }
    j["playerShare"] = s.MeanPlayerShare();
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const auto& r : s.runs)
        runs.push_back({{"seed", r.seed},
                        {"result", r.result},
                        {"seconds", r.seconds},
                        {"playerShare", r.playerShare}});
    j["runs"] = runs;
    return j;
}

// Plays each file, the games spread over `jobs` workers. 0, or the exit code: bad input
// when a file is not a playable level, a problem when the workers failed.
int PlayFiles(const std::vector<std::string>& files, const PlayOptions& options, int jobs,
              const std::vector<fs::path>& roots, bool printLines,
              std::vector<LevelPlayStats>& out) {
    // Playing goes on past unreadable files and bad levels, and `out` receives the figures of
    // those that did play, even when the code is not 0. Callers decide whether a partial set is of
    // use: RunReport charts it, RunBalance gives up.
    int code = 0;
    std::vector<LevelSource> sources;
    for (const auto& f : files) {
        auto text = engine::ReadWholeFile(f);
        if (!text) {
            std::fprintf(stderr, "leveltool: %s: cannot read the file\n", f.c_str());
            code = ExitBadInput;
            continue;
        }
        sources.push_back({f, std::move(*text)});
    }
    std::string error;
    auto played = PlayLevels(sources, options, jobs, roots, error);
    if (!played) {
        std::fprintf(stderr, "leveltool: %s\n", error.c_str());
        // Returns at once, and so replaces a bad input code set by an unreadable file above.
        return ExitProblems;
    }
    for (const auto& e : played->errors) std::fprintf(stderr, "leveltool: %s\n", e.c_str());
    if (!played->errors.empty()) code = ExitBadInput;
    for (auto& stats : played->levels) {
        if (printLines) std::printf("%s\n", stats.Summary().c_str());
        out.push_back(std::move(stats));
    }
    // Pushes the summary lines out before the caller writes its own messages to stderr, which
    // keeps the two in order on a terminal.
    std::fflush(stdout);
    return code;
}

void PrintCurve(const std::vector<LevelPlayStats>& levels) {
    std::map<int, std::vector<const LevelPlayStats*>> blocks;
    // Groups levels by tens: 1 to 10 fall in block 0, and 11 gives (11 - 1) / 10 = 1, printed as
    // 11-20. Numbers below 1 are counted as 1. The map holds pointers into `levels`, which must
    // not change while it is in use.
    for (const auto& l : levels) blocks[(std::max(l.levelID, 1) - 1) / 10].push_back(&l);
    for (const auto& [block, list] : blocks) {
        int games = 0, wins = 0;
        std::vector<double> medians;
        // The start values are replaced by the first level with a win, and the range is printed
        // only if there was one.
        double lo = 1e18, hi = 0;
        for (const auto* l : list) {
            games += static_cast<int>(l->runs.size());
            wins += l->Wins();
            if (auto m = l->MedianWinSeconds()) {
                medians.push_back(*m);
                lo = std::min(lo, *l->MinWinSeconds());
                hi = std::max(hi, *l->MaxWinSeconds());
            }
        }
        // Testing `games` avoids a division by zero for a block whose levels have no runs.
        std::printf("levels %3d-%3d: won %d/%d games (%.0f%%)", block * 10 + 1, block * 10 + 10,
                    wins, games, games ? 100.0 * wins / games : 0.0);
        if (!medians.empty()) {
            std::printf(", time to win %.1f-%.1f s, median of the levels %.1f s", lo, hi,
                        Median(medians));
        }
        std::printf("\n");
    }
    // Levels never won have no median and are left out of both lists, which keeps x and y paired.
    // They show up in the win counts above but do not affect the correlations.
    std::vector<double> x, y;
    for (const auto& l : levels) {
        if (auto m = l.MedianWinSeconds()) {
            x.push_back(l.levelID);
            y.push_back(*m);
        }
    }
    std::printf(
        "correlation of level number and median time to win over %zu won levels: Pearson r = %.2f, "
        "Spearman rho = %.2f\n",
        x.size(), Correlation(x, y), RankCorrelation(x, y));
}

int RunReport(const std::string& dir, const std::string& out, const PlayOptions& options, int jobs,
              const std::string& jsonOut, const std::vector<fs::path>& roots) {
    auto files = ListLevelFolder(dir);
    if (!files) return ExitBadInput;
    std::vector<std::string> names;
    for (auto& f : *files) names.push_back(f.second);
    // The folder is only read: the picture and the figures may not land on one of its levels.
    for (const std::string& target : {out, jsonOut}) {
        // An empty jsonOut means that no figures were asked for. The test comes before the first
        // game, so a wrong path costs no playing time.
        if (!target.empty() && IsOneOf(target, names)) {
            std::fprintf(stderr,
                         "leveltool: %s is one of the levels to play; write the report elsewhere\n",
                         target.c_str());
            return ExitBadInput;
        }
    }
    std::vector<LevelPlayStats> levels;
    // A code other than 0 does not end the report. The curve and the chart are still made from the
    // levels that played, and the code is returned at the end.
    const int played = PlayFiles(names, options, jobs, roots, true, levels);
    PrintCurve(levels);
    if (!jsonOut.empty()) {
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        for (const auto& l : levels) all.push_back(StatsJson(l));
        if (std::string why; !engine::WriteFileAtomically(jsonOut, all.dump(1) + "\n", why))
            std::fprintf(stderr, "leveltool: cannot write %s\n", jsonOut.c_str());
    }
    std::string error;
    const std::string title =
        "Bot time to win per level, " + std::to_string(options.seeds) + " seeds each (" + dir + ")";
    // A chart that cannot be drawn returns its own code instead of the one from playing.
    if (!DrawReportChart(levels, title, out, error)) {
        std::fprintf(stderr, "leveltool: %s\n", error.c_str());
        return ExitProblems;
    }
    std::fprintf(stderr, "leveltool: chart written to %s\n", out.c_str());
    return played;
}

int RunBalance(const std::string& dir, const PlayOptions& options, const BalanceRules& rules,
               int jobs, const std::vector<fs::path>& roots) {
    // With fewer games than wins asked for, no level could ever pass, so this is refused as bad
    // input before anything is played.
    if (rules.minWins > options.seeds) {
        std::fprintf(stderr, "leveltool: --min-wins %d is more than the %d games of --seeds\n",
                     rules.minWins, options.seeds);
        return ExitBadInput;
    }
    auto files = ListLevelFolder(dir);
    if (!files) return ExitBadInput;
    std::vector<std::string> names;
    for (auto& f : *files) names.push_back(f.second);
    std::vector<LevelPlayStats> levels;
    // Unlike the report, this stops on any failure, because a verdict on part of the folder could
    // pass or fail for the wrong reason.
    if (int code = PlayFiles(names, options, jobs, roots, false, levels)) return code;
    const BalanceVerdict verdict = JudgeBalance(levels, rules);
    for (const auto& line : verdict.failures) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // The count of levels won too rarely is derived from the list of failures, which is taken to
    // hold one extra line when the correlation is below its limit. Four failures with a low rho
    // are thus shown as three levels. If JudgeBalance adds other kinds of lines, this sum has to
    // follow.
    std::fprintf(stderr,
                 "leveltool: %zu level(s), %d game(s) each on %d job(s): %zu won too rarely (fewer "
                 "than %d), "
                 "rank correlation %.3f over %zu won level(s) (at least %.3f asked)\n",
                 levels.size(), options.seeds, jobs,
                 verdict.failures.size() - (verdict.rho < rules.minRho ? 1 : 0), rules.minWins,
                 verdict.rho, verdict.wonLevels, rules.minRho);
    return verdict.Passed() ? 0 : ExitProblems;
}

int RunDigest(const std::string& dir, const std::string& writeTo, const std::string& checkAgainst,
              int jobs, const std::vector<fs::path>& roots) {
    // The two sides are equal when both options are given or both are absent, and either case is
    // refused.
    if (writeTo.empty() == checkAgainst.empty()) {
        std::fprintf(stderr, "leveltool: digest needs either --write FILE or --check FILE\n");
        return ExitBadInput;
    }
    auto files = ListLevelFolder(dir);
    if (!files) return ExitBadInput;
    std::vector<std::string> names;
    for (const auto& [number, name] : *files) {
        if (number < 1 || number > 1000000) {
            std::fprintf(stderr,
                         "leveltool: %s: the game plays levels by number; name the file N.json (N "
                         "from 1 to 1000000)\n",
                         name.c_str());
            return ExitBadInput;
        }
        names.push_back(name);
    }
    // Only the written file needs this test; the one given to --check is just read.
    if (!writeTo.empty() && IsOneOf(writeTo, names)) {
        std::fprintf(stderr,
                     "leveltool: %s is one of the levels to play; write the digests elsewhere\n",
                     writeTo.c_str());
        return ExitBadInput;
    }
    LevelDigests onFile;
    // The digest file is read and parsed before any level is played, so a missing or malformed one
    // is reported straight away.
    if (!checkAgainst.empty()) {
        auto text = engine::ReadWholeFile(checkAgainst);
        if (!text) {
            std::fprintf(stderr, "leveltool: %s: cannot read the digest file\n",
                         checkAgainst.c_str());
            return ExitBadInput;
        }
        std::string error;
        auto parsed = ParseDigests(*text, checkAgainst, error);
        if (!parsed) {
            std::fprintf(stderr, "leveltool: %s\n", error.c_str());
            return ExitBadInput;
        }
        onFile = std::move(*parsed);
    }
    // The texts are read here, before any worker is forked, and share their index with `names`. A
    // failed read stays as an empty optional, which the task turns into a message.
    std::vector<std::optional<std::string>> texts;
    for (const auto& n : names) texts.push_back(engine::ReadWholeFile(n));
    std::string error;
    // A task can hand back nothing but a string, so failures are marked with a leading "!". A
    // digest is sent as a decimal number and cannot begin with that sign. Capturing by reference
    // works in the workers too, since fork gives each its own copy of the parent's memory.
    auto digests = RunInWorkers(
        names.size(), jobs,
        [&](std::size_t i) -> std::string {
            if (!texts[i]) return "!" + names[i] + ": cannot read the file";
            std::string why;
            auto report = HeadlessReportText(*texts[i], names[i],
                                             static_cast<int>((*files)[i].first), 1, roots, why);
            if (!report) return "!" + why;
            return std::to_string(Fnv1a64(*report));
        },
        error);
    if (!digests) {
        std::fprintf(stderr, "leveltool: %s\n", error.c_str());
        return ExitProblems;
    }
    LevelDigests now;
    bool bad = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& d = (*digests)[i];
        // Goes through all levels before giving up, so one run names each file that failed.
        // Nothing is written or compared after a failure.
        if (!d.empty() && d.front() == '!') {
            std::fprintf(stderr, "leveltool: %s\n", d.c_str() + 1);
            bad = true;
            continue;
        }
        // Turns the decimal text from the worker back into the 64-bit value.
        now[static_cast<int>((*files)[i].first)] = std::stoull(d);
    }
    if (bad) return ExitBadInput;
    if (!writeTo.empty()) {
        std::string why;
        // The second text passed to FormatDigests is the command line that makes this file again.
        if (!engine::WriteFileAtomically(
                writeTo, FormatDigests(now, "leveltool digest " + dir + " --write " + writeTo),
                why)) {
            std::fprintf(stderr, "leveltool: cannot write %s: %s\n", writeTo.c_str(), why.c_str());
            return ExitProblems;
        }
        std::fprintf(stderr, "leveltool: digests of %zu level(s) written to %s\n", now.size(),
                     writeTo.c_str());
        return 0;
    }
    const auto changed = CompareDigests(onFile, now, checkAgainst);
    for (const auto& line : changed) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // Any difference counts as a failure. The message spells out the command that accepts the new
    // reports, with the same file as its target.
    if (!changed.empty()) {
        std::fprintf(stderr,
                     "leveltool: %zu of %zu level(s) differ from %s; if that is meant, run "
                     "leveltool digest %s --write %s\n",
                     changed.size(), now.size(), checkAgainst.c_str(), dir.c_str(),
                     checkAgainst.c_str());
        return ExitProblems;
    }
    std::fprintf(stderr, "leveltool: the reports of %zu level(s) match %s\n", now.size(),
                 checkAgainst.c_str());
    return 0;
}

// Collects the options of the generate command. The ranges and the symmetry stay as text while the
// command line is parsed; RunGenerate checks them and fills in the matching fields of `params`,
// which hold no valid choice for them before that.
struct GenerateCommand {
    GenerateParams params;
    std::string out;
    int count = 1;
    std::string neutralPower = "5-15";
    std::string towerPower = "5-12";
    std::string wallLength = "3-5";
    std::string symmetry = "none";
    // Games the bot plays on each candidate; 0 plays none.
    int seeds = 0;
    bool force = false;
};

int RunGenerate(GenerateCommand& g, const PlayOptions& playOptions,
                const std::vector<fs::path>& roots) {
    // ParseRange already ensures that the minimum is not above the maximum, so testing the shorter
    // wall length for 1 covers both ends.
    if (!ParseRange(g.neutralPower, g.params.neutralPowerMin, g.params.neutralPowerMax) ||
        !ParseRange(g.towerPower, g.params.towerPowerMin, g.params.towerPowerMax) ||
        !ParseRange(g.wallLength, g.params.wallMin, g.params.wallMax) || g.params.wallMin < 1) {
        std::fprintf(stderr,
                     "leveltool: powers and wall lengths are given as MIN-MAX, for example 5-15\n");
        return ExitBadInput;
    }
    if (!ParseSymmetry(g.symmetry, g.params.symmetry)) {
        std::fprintf(stderr, "leveltool: --symmetry is none, mirror or point\n");
        return ExitBadInput;
    }
    std::error_code ec;
    fs::create_directories(g.out, ec);
    // Asks for the folder itself rather than for the result of create_directories, which is also
    // false when the folder was already there.
    if (!fs::is_directory(g.out, ec)) {
        std::fprintf(stderr, "leveltool: %s: cannot make the output folder\n", g.out.c_str());
        return ExitBadInput;
    }
    int written = 0;
    for (int k = 0; k < g.count; ++k) {
        // With levelID 7, a single candidate is 7.json, while three are 7-1.json to 7-3.json.
        const std::string name =
            g.count == 1 ? std::to_string(g.params.levelID) + ".json"
                         : std::to_string(g.params.levelID) + "-" + std::to_string(k + 1) + ".json";
        const fs::path path = fs::path(g.out) / name;
        // An existing file ends the whole run, not just this candidate. Files written for earlier
        // candidates stay.
        if (fs::exists(path, ec) && !g.force) {
            std::fprintf(stderr, "leveltool: %s exists; not overwritten (use --force)\n",
                         path.c_str());
            return ExitBadInput;
        }
        std::optional<GeneratedLevel> found;
        GenerateParams p = g.params;
        for (int attempt = 0; attempt < 300 && !found; ++attempt) {
            // Candidates start 7919 seeds apart and try at most 300 each, so their seeds do not
            // overlap. The second candidate of a run with seed 1 starts at 7920. The largest
            // offset, 999 * 7919 + 299, fits an int, and the unsigned sum may wrap without harm.
            p.seed = g.params.seed + static_cast<std::uint32_t>(k * 7919 + attempt);
            GeneratedLevel level = GenerateLayout(p);
            // The layout is judged in its JSON form, the form in which it is written to disk.
            if (CheckLevelText(level.ToJson(), path.string(), roots).Passed())
                found = std::move(level);
        }
        if (!found) {
            std::fprintf(stderr,
                         "leveltool: no layout that passes the check for candidate %d; loosen the "
                         "parameters\n",
                         k + 1);
            // The remaining candidates are still tried; the shortfall shows in the exit code,
            // since `written` stays below the count.
            continue;
        }
        const std::string text = found->ToJson();
        if (std::string why; !engine::WriteFileAtomically(path, text, why)) {
            std::fprintf(stderr, "leveltool: cannot write %s\n", path.c_str());
            return ExitProblems;
        }
        ++written;
        // p.seed is that of the attempt that passed, because the loop ends before changing it
        // again.
        std::printf("%s: seed %u, %zu actors\n", path.c_str(), p.seed, found->actors.size());
        if (g.seeds > 0) {
            // Works on a copy, so the number of games for candidates does not alter the shared
            // options.
            PlayOptions po = playOptions;
            po.seeds = g.seeds;
            std::string error;
            if (auto stats = PlayLevelText(text, path.string(), po, roots, error))
                std::printf("  %s\n", stats->Summary().c_str());
        }
    }
    return written == g.count ? 0 : ExitProblems;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"leveltool - checks, plays, charts and generates Lineholds level files",
                 "leveltool"};
    // Exactly one command must be given. That is why several commands can store into the same
    // variables below, and why the chain of tests at the end has one match.
    cli.require_subcommand(1);
    std::string data;
    cli.add_option("--data", data,
                   "Asset folder of the game (default: the folders the game looks in)");

    // CLI11 keeps references to the variables it fills, so each has to live until parsing is done.
    // The check and play commands share this one.
    std::vector<std::string> files;
    auto* check = cli.add_subcommand("check", "Validate level files; one line per problem");
    check->add_option("files", files, "Level files")->required();

    PlayOptions playOptions;
    // Every core by default: the figures do not depend on the number of workers.
    int jobs = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxJobs);
    // The job count is already clamped here, so a machine that reports 0 cores is shown as having
    // a default of 1.
    const std::string jobsHelp = "Worker processes to spread the games over (1 to " +
                                 std::to_string(MaxJobs) + "; default: one per core, " +
                                 std::to_string(jobs) + " here)";
    bool json = false;
    auto* play = cli.add_subcommand(
        "play", "Play levels with the player bot and report win rate and time to win");
    play->add_option("files", files, "Level files")->required();
    play->add_option("--seeds", playOptions.seeds, "Games per level (seeds 1..K)")
        ->check(CLI::Range(1, 1000));
    play->add_option("--first-seed", playOptions.firstSeed, "Seed of the first game");
    // A limit is needed for each game to end; the finite range keeps out infinity and NaN, which
    // would leave it without one.
    play->add_option("--max-seconds", playOptions.maxSeconds,
                     "Battle seconds before a game counts as not won")
        ->check(FiniteRange(1.0, 100000.0));
    play->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, MaxJobs));
    play->add_flag("--json", json, "Print the figures as JSON");

    // `dir` serves report, balance and digest alike.
    std::string dir, out, jsonOut;
    auto* report =
        cli.add_subcommand("report", "Play every level of a folder and chart the difficulty curve");
    report->add_option("dir", dir, "Folder of level files")->required();
    report->add_option("--out", out, "PNG file to write")->required();
    report->add_option("--seeds", playOptions.seeds, "Games per level")->check(CLI::Range(1, 1000));
    report
        ->add_option("--max-seconds", playOptions.maxSeconds,
                     "Battle seconds before a game counts as not won")
        ->check(FiniteRange(1.0, 100000.0));
    report->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, MaxJobs));
    report->add_option("--json", jsonOut, "Also write the figures to this JSON file");

    BalanceRules rules;
    // Kept apart from playOptions so that the default of 10 games does not change the default of
    // play and report.
    PlayOptions balanceOptions;
    balanceOptions.seeds = 10;
    auto* balance = cli.add_subcommand(
        "balance",
        "Play every level of a folder and fail on levels won too rarely or a flat curve");
    balance->add_option("dir", dir, "Folder of level files")->required();
    balance->add_option("--seeds", balanceOptions.seeds, "Games per level (seeds 1..K, default 10)")
        ->check(CLI::Range(1, 1000));
    // The range here does not know the value of --seeds; RunBalance compares the two once both are
    // parsed.
    balance->add_option("--min-wins", rules.minWins, "Games of --seeds each level must be won in")
        ->check(CLI::Range(0, 1000));
    balance
        ->add_option("--min-rho", rules.minRho,
                     "Least rank correlation of level number and median time to win")
        ->check(FiniteRange(-1.0, 1.0));
    balance
        ->add_option("--max-seconds", balanceOptions.maxSeconds,
                     "Battle seconds before a game counts as not won")
        ->check(FiniteRange(1.0, 100000.0));
    balance->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, MaxJobs));

    std::string digestWrite, digestCheck;
    auto* digest = cli.add_subcommand(
        "digest",
        "Hash the headless report of every level of a folder (seed 1), to write or check");
    digest->add_option("dir", dir, "Folder of level files named N.json")->required();
    // Neither --write nor --check is marked as required, since one of them alone has to be
    // present. RunDigest enforces that.
    digest->add_option("--write", digestWrite, "Write the digests to this file");
    digest->add_option("--check", digestCheck,
                       "Compare with the digests in this file; one line per level that moved");
    digest->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, MaxJobs));

    GenerateCommand gen;
    // A reference, not a copy: the options below write straight into gen.params, which RunGenerate
    // receives.
    auto& gp = gen.params;
    auto* generate =
        cli.add_subcommand("generate", "Generate candidate layouts that pass the check");
    generate->add_option("--out", gen.out, "Folder for the candidates")->required();
    generate->add_option("--id", gp.levelID, "levelID of the candidates")
        ->check(CLI::Range(1, 1000000));
    generate->add_option("--count", gen.count, "Number of candidates")->check(CLI::Range(1, 1000));
    generate->add_option("--seed", gp.seed, "Seed of the first candidate");
    generate->add_option("--player-buildings", gp.playerBuildings, "Player buildings")
        ->check(CLI::Range(1, 4));
    generate->add_option("--player-power", gp.playerPower, "Power of the player's buildings")
        ->check(CLI::Range(0, 64));
    generate->add_option("--opponents", gp.opponents, "Computer opponents")
        ->check(CLI::Range(0, 3));
    generate->add_option("--opponent-buildings", gp.opponentBuildings, "Buildings per opponent")
        ->check(CLI::Range(1, 4));
    generate->add_option("--opponent-power", gp.opponentPower, "Power of the opponents' buildings")
        ->check(CLI::Range(0, 64));
    generate->add_option("--ai-wait", gp.aiWait, "Seconds before the opponents move")
        ->check(FiniteRange(0.0, 600.0));
    generate->add_option("--neutrals", gp.neutrals, "Neutral camps")->check(CLI::Range(0, 20));
    // Taken as plain text without a validator. A malformed range is reported by RunGenerate, as
    // are those for towers and walls.
    generate->add_option("--neutral-power", gen.neutralPower,
                         "Power of neutral camps and tanks, MIN-MAX");
    generate->add_option("--tanks", gp.tanks, "Neutral tanks")->check(CLI::Range(0, 10));
    generate->add_option("--towers", gp.towers, "Neutral towers")->check(CLI::Range(0, 10));
    generate->add_option("--enemy-towers", gp.enemyTowers, "Towers of the opponents")
        ->check(CLI::Range(0, 10));
    generate->add_option("--tower-power", gen.towerPower, "Power of towers, MIN-MAX");
    generate->add_option("--enemy-tanks", gp.enemyTanks, "Tanks of the opponents")
        ->check(CLI::Range(0, 10));
    generate->add_option("--walls", gp.walls, "Barrier walls")->check(CLI::Range(0, 12));
    generate->add_option("--wall-length", gen.wallLength, "Pieces per wall, MIN-MAX");
    generate->add_option("--symmetry", gen.symmetry,
                         "none, mirror (left-right) or point (through the centre)");
    generate
        ->add_option("--seeds", gen.seeds, "Also let the bot play each candidate this many times")
        ->check(CLI::Range(0, 100));
    generate->add_flag("--force", gen.force, "Overwrite existing candidate files");

    std::string sheet, stringsOut;
    auto* importStrings =
        cli.add_subcommand("import-strings",
                           "Write the string tables from a sheet (.xlsx): row 2 is \"name\" and "
                           "the language codes, each later row a tag and its texts");
    importStrings->add_option("sheet", sheet, "The .xlsx workbook")->required();
    importStrings->add_option("--out", stringsOut, "Folder for strings-<code>.xml")->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives here as an exception. exit prints the right text and
        // returns 0 for it, while any real mistake on the command line becomes the bad input code.
        const int code = cli.exit(e);
        return code == 0 ? 0 : ExitBadInput;
    }
    std::error_code ec;
    // Only a folder given by hand is tested; without --data the default folders are used.
    if (!data.empty() && !fs::is_directory(data, ec)) {
        std::fprintf(stderr, "leveltool: the asset folder '%s' does not exist\n", data.c_str());
        return ExitBadInput;
    }
    const auto roots = ToolEngine::DataRoots(data);

    if (*check) return RunCheck(files, roots);
    if (*play) {
        std::vector<LevelPlayStats> levels;
        // With --json the summary lines are switched off, so stdout carries nothing but the JSON
        // document. It is printed even when some files failed, and the code still tells of them.
        const int code = PlayFiles(files, playOptions, jobs, roots, !json, levels);
        if (json) {
            nlohmann::ordered_json all = nlohmann::ordered_json::array();
            for (const auto& l : levels) all.push_back(StatsJson(l));
            std::printf("%s\n", all.dump(1).c_str());
        }
        return code;
    }
    if (*report) return RunReport(dir, out, playOptions, jobs, jsonOut, roots);
    if (*balance) return RunBalance(dir, balanceOptions, rules, jobs, roots);
    if (*digest) return RunDigest(dir, digestWrite, digestCheck, jobs, roots);
    if (*generate) return RunGenerate(gen, playOptions, roots);
    if (*importStrings) {
        std::string error;
        std::vector<std::string> written;
        // The paths in `written` are printed only after the whole import has succeeded, one per
        // line.
        if (!ImportStringSheet(sheet, stringsOut, error, &written)) {
            std::fprintf(stderr, "leveltool: %s\n", error.c_str());
            return ExitBadInput;
        }
        for (const std::string& file : written) std::printf("%s\n", file.c_str());
        return 0;
    }
    // Not reached in practice, as parsing demands one of the commands handled above. A new
    // subcommand without its own test would end here.
    return ExitBadInput;
}
