// Bot games of shipped levels, sized for every build: a sample of the curve, and the
// promise that a seed repeats its game exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "AssetRoots.h"
#include "BuildInfo.h"
#include "engine/FileIO.h"
#include "tools/leveltool/LevelPlay.h"

namespace fs = std::filesystem;

namespace {

// Spread over the curve: the first lessons, the climb, the replay cycle and the last level.
constexpr int SampleLevels[] = {1, 6, 10, 17, 29, 38, 46, 55, 63, 74, 88, 100};

std::string Shipped(int n) {
    return engine::ReadWholeFile(fs::path(LINEHOLDS_SOURCE_ASSETS) / "Level" /
                                 (std::to_string(n) + ".json"))
        .value_or("");
}

// Every shipped level is won in one of its first five seeds; the sample stops at the
// first win, so it costs a couple of games per level.
TEST(LevelPlayTest, TheBotWinsASampleOfTheShippedLevelsAndTakesLongerLater) {
    std::vector<double> levels, seconds;
    for (int n : SampleLevels) {
        std::optional<PlayRun> win;
        for (std::uint32_t seed = 1; seed <= 5 && !win; ++seed) {
            PlayOptions options;
            options.seeds = 1;
            options.firstSeed = seed;
            std::string error;
            auto stats = PlayLevelText(Shipped(n), "Level/" + std::to_string(n) + ".json", options,
                                       Roots(), error);
            ASSERT_TRUE(stats) << error;
            EXPECT_EQ(stats->levelID, n);
            if (stats->Wins() > 0) win = stats->runs.front();
        }
        ASSERT_TRUE(win) << "the bot lost level " << n << " in all five seeds";
        levels.push_back(n);
        seconds.push_back(win->seconds);
    }
    EXPECT_GT(Correlation(levels, seconds), 0.7)
        << "later levels should take the bot longer on the whole";
}

TEST(LevelPlayTest, ASeedRepeatsItsGameAndTheFiguresFollowTheRuns) {
    PlayOptions options;
    options.seeds = 3;
    std::string error;
    auto a = PlayLevelText(Shipped(23), "a.json", options, Roots(), error);
    auto b = PlayLevelText(Shipped(23), "b.json", options, Roots(), error);
    ASSERT_TRUE(a && b) << error;
    ASSERT_EQ(a->runs.size(), 3u);
    for (std::size_t i = 0; i < a->runs.size(); ++i) {
        EXPECT_EQ(a->runs[i].seed, 1u + i);
        EXPECT_EQ(a->runs[i].result, b->runs[i].result);
        EXPECT_DOUBLE_EQ(a->runs[i].seconds, b->runs[i].seconds);
    }
    std::vector<double> wins;
    for (const auto& r : a->runs) {
        if (r.result == "won") wins.push_back(r.seconds);
        EXPECT_DOUBLE_EQ(r.playerShare, r.result == "won" ? 1.0 : r.playerShare);
    }
    ASSERT_FALSE(wins.empty());
    EXPECT_DOUBLE_EQ(*a->MedianWinSeconds(), Median(wins));
    EXPECT_LE(*a->MinWinSeconds(), *a->MedianWinSeconds());
    EXPECT_GE(*a->MaxWinSeconds(), *a->MedianWinSeconds());
}

TEST(LevelPlayTest, ATextThatIsNoLevelPlaysNothing) {
    std::string error;
    EXPECT_FALSE(PlayLevelText("{\"levelID\": 1}", "odd.json", PlayOptions{}, Roots(), error));
    EXPECT_EQ(error, "odd.json: not a level file");
}

TEST(LevelPlayTest, MedianAndCorrelation) {
    EXPECT_DOUBLE_EQ(Median({}), 0);
    EXPECT_DOUBLE_EQ(Median({3, 1, 2}), 2);
    EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
    EXPECT_NEAR(Correlation({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0, 1e-12);
    EXPECT_NEAR(Correlation({1, 2, 3, 4}, {4, 3, 2, 1}), -1.0, 1e-12);
    EXPECT_DOUBLE_EQ(Correlation({1, 2, 3}, {5, 5, 5}), 0.0) << "a flat series has no correlation";
}

}  // namespace
