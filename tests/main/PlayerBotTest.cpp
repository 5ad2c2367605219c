// The player bot in whole battles on the fake clock: it answers an attack head-on and
// settles into its lines instead of laying and cutting the same ones over and over.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestLevel.h"
#include "TestWorld.h"
#include "app/App.h"
#include "main/HeadlessRunner.h"
#include "scenes/GameScenes.h"

namespace {

// Camps of level 5: id, owner, power, x, y, AI wait.
std::string Level(const std::vector<std::tuple<int, int, int, float, float, float>>& camps) {
    std::vector<ActorSpec> actors;
    for (auto [id, owner, level, x, y, wait] : camps)
        actors.push_back({id, ActorType::Building_Camp, static_cast<ActorGroupType>(owner), level,
                          x, y, 64, wait});
    return LevelJson(5, actors);
}

nlohmann::ordered_json Play(TestWorld& tw, const std::string& level, double seconds,
                            std::uint32_t seed = 1) {
    RegisterGameContent(tw.world());
    App::Instance();
    tw.engine().resources().SetOverride("Level/5", level);
    HeadlessOptions options;
    options.level = 5;
    options.autoplay = true;
    options.maxSeconds = seconds;
    options.seed = seed;
    HeadlessRunner runner(tw.engine());
    std::string error;
    EXPECT_TRUE(runner.Prepare(options, error)) << error;
    runner.Run();
    return runner.Report();
}

TEST(PlayerBotTest, AnAttackedBuildingAnswersHeadOn) {
    TestWorld tw;
    // The opponent is much stronger than the camp it attacks; the neutral is a lure.
    const auto report =
        Play(tw, Level({{1, 1, 4, 0, -3, 0}, {2, 2, 25, 0, 2, 0}, {3, 0, 2, -2, -1, 0}}), 6);
    double attackedAt = -1, answeredAt = -1;
    for (const auto& e : report["events"]) {
        if (e["type"] != "line_laid") continue;
        if (e["from"] == 2 && e["to"] == 1 && attackedAt < 0) attackedAt = e["at"];
        if (e["from"] == 1 && e["to"] == 2 && answeredAt < 0) answeredAt = e["at"];
    }
    ASSERT_GE(attackedAt, 0) << report.dump(1);
    ASSERT_GE(answeredAt, 0) << "the camp never sent its line back at the attacker\n"
                             << report.dump(1);
    EXPECT_LT(answeredAt - attackedAt, 2.5);
}

TEST(PlayerBotTest, LinesSettleRatherThanFlap) {
    TestWorld tw;
    // Two camps of the player and two opponents: plenty of reasons to reinforce and cut.
    const auto report = Play(tw,
                             Level({{1, 1, 12, -1.4, -3.4, 0},
                                    {2, 1, 12, 1.4, -3.4, 0},
                                    {3, 2, 12, -1.5, 3.6, 1},
                                    {4, 3, 12, 1.5, 3.6, 1},
                                    {5, 0, 8, 0, 0, 0},
                                    {6, 0, 10, -1.8, 0.8, 0},
                                    {7, 0, 10, 1.8, 0.8, 0}}),
                             60);
    std::map<std::pair<int, int>, int> laid;
    for (const auto& e : report["events"]) {
        if (e["type"] == "line_laid" && e["owner"] == 1)
            ++laid[{e["from"].get<int>(), e["to"].get<int>()}];
    }
    for (const auto& [line, times] : laid) {
        EXPECT_LE(times, 4) << "line " << line.first << "->" << line.second << " was laid " << times
                            << " times in a minute";
    }
}

TEST(PlayerBotTest, TheSeedChangesTheGameOnlyAsMuchAsAPersonWould) {
    const std::string level = Level(
        {{1, 1, 10, 0, -3, 0}, {2, 0, 6, -1.5, 0, 0}, {3, 0, 6, 1.5, 0, 0}, {4, 0, 12, 0, 3, 0}});
    std::vector<double> seconds;
    for (std::uint32_t seed : {1u, 2u, 1u}) {
        TestWorld tw;
        const auto report = Play(tw, level, 120, seed);
        ASSERT_EQ(report["result"], "won") << "seed " << seed;
        seconds.push_back(report["seconds"]);
    }
    EXPECT_DOUBLE_EQ(seconds[0], seconds[2]) << "a seed repeats its game";
    EXPECT_NEAR(seconds[0], seconds[1], 0.25 * seconds[0])
        << "seeds vary the timing, not the outcome of an easy level";
}

}  // namespace
