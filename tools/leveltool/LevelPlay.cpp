/*
 * Plays levels in headless games with the player bot and boils the outcomes down to balancing
 * figures. PlayLevels cuts the work into tasks of one level and one seed. Each task runs
 * PlayLevelText in a worker and returns as a line of text, which is read back into a PlayRun in
 * task order. LevelPlayStats caches nothing, so its figures are worked out from its runs on each
 * call and stay right while runs are still being added. Median and the correlation helpers are
 * pure functions of the series they are given.
 */
#include "tools/leveltool/LevelPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "battle/ActorTypes.h"
#include "battle/LevelLoader.h"
#include "engine/Engine.h"
#include "main/HeadlessRunner.h"
#include "tools/leveltool/ToolEngine.h"
#include "tools/leveltool/WorkerPool.h"

namespace fs = std::filesystem;

namespace {

std::vector<double> WinSeconds(const std::vector<PlayRun>& runs) {
    std::vector<double> out;
    for (const auto& r : runs) {
        if (r.result == "won") out.push_back(r.seconds);
    }
    return out;
}

// Barriers count on neither side of the ratio, so walls on a map do not dilute the share. Three
// player buildings among four non-barrier actors give 0.75, and a level with nothing but barriers
// gives 0 instead of dividing by zero.
double PlayerShare(const nlohmann::ordered_json& actors) {
    int fighting = 0, player = 0;
    for (const auto& a : actors) {
        if (IsBarrierType(static_cast<ActorType>(a.value("actorType", 0)))) continue;
        ++fighting;
        player += a.value("owner", 0) == static_cast<int>(ActorGroupType::Player);
    }
    return fighting > 0 ? static_cast<double>(player) / fighting : 0.0;
}

// Sorts indices rather than values, so that each rank can be written back to the position its
// value came from.
std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<std::size_t> idx(v.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    std::vector<double> rank(v.size());
    // i to k spans one group of equal values, and each member gets the mean of the 1-based ranks
    // the group covers. For {10, 20, 20, 30} the group i=1, k=2 gets (1+2)/2+1 = 2.5, so the ranks
    // are 1, 2.5, 2.5, 4.
    for (std::size_t i = 0; i < idx.size();) {
        std::size_t k = i;
        while (k + 1 < idx.size() && v[idx[k + 1]] == v[idx[i]]) ++k;
        for (std::size_t m = i; m <= k; ++m) rank[idx[m]] = static_cast<double>(i + k) / 2.0 + 1;
        i = k + 1;
    }
    return rank;
}

// One game as a worker hands it back: "levelID result seconds share", or "!" and the error.
std::string PackGame(const LevelPlayStats& s) {
    const PlayRun& r = s.runs.front();
    char buf[128];
    // Seventeen significant digits bring a double back exactly, so figures that pass through a
    // worker equal those computed in place. The caller must hand over stats with at least one run.
    std::snprintf(buf, sizeof buf, "%d %s %.17g %.17g", s.levelID, r.result.c_str(), r.seconds,
                  r.playerShare);
    return buf;
}

// Succeeds only when all four fields convert. The width 15 leaves room for the terminating zero in
// result. The seed is not part of the line, so the caller fills it in.
bool UnpackGame(const std::string& text, int& levelID, PlayRun& run) {
    char result[16] = {};
    if (std::sscanf(text.c_str(), "%d %15s %lf %lf", &levelID, result, &run.seconds,
                    &run.playerShare) != 4)
        return false;
    run.result = result;
    return true;
}

}  // namespace

// Takes its own copy because it has to sort. {4, 1, 3, 2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Values past the end of the shorter series are ignored, and fewer than two pairs give 0. For {1,
// 2, 3} and {2, 4, 6} the sums are sxy 4, sxx 2 and syy 8, so the result is 4/sqrt(16) = 1.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2) return 0;
    const double mx = std::accumulate(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), 0.0) /
                      static_cast<double>(n);
    const double my = std::accumulate(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n), 0.0) /
                      static_cast<double>(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// Both series are cut to the common length before ranking, since an extra value would shift the
// ranks of the others.
double RankCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    return Correlation(Ranks({x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n)}),
                       Ranks({y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n)}));
}

int LevelPlayStats::Wins() const {
    return static_cast<int>(std::count_if(runs.begin(), runs.end(),
                                          [](const PlayRun& r) { return r.result == "won"; }));
}

double LevelPlayStats::WinRate() const {
    return runs.empty() ? 0.0 : static_cast<double>(Wins()) / static_cast<double>(runs.size());
}

std::optional<double> LevelPlayStats::MedianWinSeconds() const {
    auto w = WinSeconds(runs);
    if (w.empty()) return std::nullopt;
    return Median(std::move(w));
}

std::optional<double> LevelPlayStats::MinWinSeconds() const {
    auto w = WinSeconds(runs);
    if (w.empty()) return std::nullopt;
    return *std::min_element(w.begin(), w.end());
}

std::optional<double> LevelPlayStats::MaxWinSeconds() const {
    auto w = WinSeconds(runs);
    if (w.empty()) return std::nullopt;
    return *std::max_element(w.begin(), w.end());
}

double LevelPlayStats::MeanPlayerShare() const {
    if (runs.empty()) return 0;
    double sum = 0;
    for (const auto& r : runs) sum += r.playerShare;
    return sum / static_cast<double>(runs.size());
}

std::string LevelPlayStats::Summary() const {
    char buf[256];
    const int pct = static_cast<int>(std::lround(WinRate() * 100));
    const int share = static_cast<int>(std::lround(MeanPlayerShare() * 100));
    if (auto median = MedianWinSeconds()) {
        // A median exists only when at least one game was won, so the minimum and maximum can be
        // dereferenced here without a check.
        std::snprintf(buf, sizeof buf,
                      "won %d/%zu (%d%%), time to win median %.1f s, spread %.1f-%.1f s, player "
                      "held %d%% at the end",
                      Wins(), runs.size(), pct, *median, *MinWinSeconds(), *MaxWinSeconds(), share);
    } else {
        std::snprintf(buf, sizeof buf, "won 0/%zu (0%%), no win, player held %d%% at the end",
                      runs.size(), share);
    }
    return file + ": " + buf;
}

std::optional<LevelPlayStats> PlayLevelText(const std::string& text, const std::string& fileName,
                                            const PlayOptions& options,
                                            const std::vector<fs::path>& dataRoots,
                                            std::string& error) {
    LevelPlayStats stats;
    stats.file = fileName;
    for (int i = 0; i < options.seeds; ++i) {
        // A new engine for each seed keeps one game's state out of the next. It is declared before
        // the runner that refers to it, so it is destroyed after it.
        ToolEngine tool(dataRoots);
        auto config = LevelLoader::ParseLevelConfig(text, fileName);
        if (!config) {
            error = fileName + ": not a level file";
            return std::nullopt;
        }
        stats.levelID = std::max(1, config->levelID);
        // The override has to be in place before Prepare, which is given only the level's number
        // and not its text.
        tool.engine().resources().SetOverride(
            "Level/" + std::to_string(LevelLoader::FixLevelID(stats.levelID)), text);
        HeadlessOptions run;
        run.level = stats.levelID;
        run.autoplay = true;
        run.skipLoadingWait = true;  // the battle is what is measured
        run.maxSeconds = options.maxSeconds;
        run.seed = options.firstSeed + static_cast<std::uint32_t>(i);
        HeadlessRunner runner(tool.engine());
        // One failed game fails the whole call, and the runs already collected are dropped with
        // stats.
        if (!runner.Prepare(run, error)) {
            error = fileName + ": " + error;
            return std::nullopt;
        }
        runner.Run();
        const auto report = runner.Report();
        stats.runs.push_back(
            {*run.seed, runner.Result(), runner.Seconds(), PlayerShare(report["actors"])});
    }
    return stats;
}

std::optional<PlayedLevels> PlayLevels(const std::vector<LevelSource>& levels,
                                       const PlayOptions& options, int jobs,
                                       const std::vector<fs::path>& dataRoots, std::string& error) {
    const auto seeds = static_cast<std::size_t>(std::max(options.seeds, 0));
    auto games = RunInWorkers(
        levels.size() * seeds, jobs,
        [&](std::size_t t) {
            // Task t plays level t / seeds with seed firstSeed + t % seeds. With 5 seeds, task 7
            // is the second level with firstSeed + 2. Zero seeds make zero tasks, so the division
            // is not reached.
            PlayOptions one = options;
            one.seeds = 1;
            one.firstSeed = options.firstSeed + static_cast<std::uint32_t>(t % seeds);
            std::string why;
            auto stats =
                PlayLevelText(levels[t / seeds].text, levels[t / seeds].file, one, dataRoots, why);
            // The leading "!" cannot be mistaken for a game, because a packed game starts with a
            // number.
            return stats ? PackGame(*stats) : "!" + why;
        },
        error);
    if (!games) return std::nullopt;
    PlayedLevels out;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        LevelPlayStats stats;
        stats.file = levels[l].file;
        std::string why;
        // Stops at the level's first failed game, so a bad file adds one line to errors however
        // many seeds it was given.
        for (std::size_t s = 0; s < seeds && why.empty(); ++s) {
            const std::string& game = (*games)[l * seeds + s];
            PlayRun run;
            run.seed = options.firstSeed + static_cast<std::uint32_t>(s);
            if (!game.empty() && game.front() == '!') {
                why = game.substr(1);
            } else if (!UnpackGame(game, stats.levelID, run)) {
                why = levels[l].file + ": a worker handed back a game that does not read: " + game;
            }
            stats.runs.push_back(std::move(run));
        }
        // A level goes into exactly one of the two lists, and one bad file does not keep the
        // others from being reported.
        if (why.empty()) {
            out.levels.push_back(std::move(stats));
        } else {
            out.errors.push_back(std::move(why));
        }
    }
    return out;
}
