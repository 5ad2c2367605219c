/*
 * Checks a weighted random picker. Weights are turned into cumulative bounds that end at 1, and a
 * draw between 0 and 1 selects the first element whose bound is at or above it. GetWithDraw lets
 * the tests pass exact draws, while Get takes them from the engine's generator, which is seeded
 * here to make sampling repeatable.
 */
#include "framework/Randomizer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestWorld.h"

namespace {

class RandomizerTest : public ::testing::Test {
protected:
    TestWorld world{{.useSourceAssets = false}};
};

TEST_F(RandomizerTest, WeightsBecomeCumulativeBoundsAndDrawsPickTheFirstBoundAtOrAboveThem) {
    // The weights add up to 4, giving shares of 0.25, 0.25 and 0.5 and running sums of 0.25, 0.5
    // and 1.
    Randomizer<std::string> r({"a", "b", "c"}, std::vector<int>{1, 1, 2});
    EXPECT_EQ(r.Probabilities(), (std::vector<float>{0.25f, 0.5f, 1.f}));
    // A draw equal to a bound belongs to the element of that bound: 0.25 is still "a", and 0.2501
    // is already "b".
    const std::pair<float, const char*> draws[] = {{0.f, "a"},  {0.25f, "a"},   {0.2501f, "b"},
                                                   {0.5f, "b"}, {0.5001f, "c"}, {0.9f, "c"},
                                                   {1.f, "c"}};
    for (auto [draw, expected] : draws) EXPECT_EQ(r.GetWithDraw(draw), expected) << "draw " << draw;

    // Thirds do not sum to exactly 1 in floats; the last bound is pinned so r = 1 still lands.
    Randomizer<int> thirds({1, 2, 3}, std::vector<float>{0.1f, 0.1f, 0.1f});
    EXPECT_EQ(thirds.Probabilities().back(), 1.f);
    EXPECT_EQ(thirds.GetWithDraw(1.f), 3);
}

TEST_F(RandomizerTest, RefusedWeightsKeepThePreviousState) {
    Randomizer<int> r({7, 8}, std::vector<int>{1, 3});
    struct Case {
        std::vector<int> elements;
        std::vector<float> weights;
        const char* error;
    };
    // The last case adds up to 1, so a check of the sum alone would accept it; the negative weight
    // has to be caught separately.
    const Case bad[] = {
        {{1, 2, 3}, {1.f}, "Count of probabilities should be equal to count of elements"},
        {{1}, {1.f, 2.f}, "Count of probabilities should be equal to count of elements"},
        {{1, 2, 3}, {0.f, 0.f, 0.f}, "Sum of probabilities should be greater than zero"},
        {{1, 2, 3}, {1.f, -1.f, 1.f}, "Probabilities should not be negative"},
    };
    for (const Case& c : bad) {
        // Two cases expect the same message, so an old line left in the log could hide a missing
        // one.
        world.log().Clear();
        r.ResetElements(c.elements, c.weights);
        EXPECT_TRUE(world.Logged(engine::LogType::Error, c.error)) << c.error;
        EXPECT_EQ(r.Elements(), (std::vector<int>{7, 8}));
        EXPECT_EQ(r.Probabilities(), (std::vector<float>{0.25f, 1.f}));
    }
    world.log().Clear();
    r.ResetElements({1, 2}, std::vector<int>{1});  // the integer form refuses the same way
    EXPECT_TRUE(world.Logged(engine::LogType::Error,
                             "Count of probabilities should be equal to count of elements"));
    EXPECT_EQ(r.Elements(), (std::vector<int>{7, 8}));
}

TEST_F(RandomizerTest, DrawsComeFromTheEngineGeneratorAndCoverTheElements) {
    // With no elements there is nothing to pick, and Get gives an empty optional.
    EXPECT_EQ(Randomizer<int>().Get(), std::nullopt);
    Randomizer<int> single;
    single.ResetElements({42});
    EXPECT_EQ(single.Get(), 42);

    Randomizer<int> even;
    even.ResetElements({0, 1, 2, 3});
    // The bounds are 0.5, 0.5 and 1. A draw up to 0.5 stops at the first element and a higher one
    // goes on to the third, so the middle one is out of reach.
    Randomizer<int> weighted({0, 1, 2}, std::vector<int>{1, 0, 1});
    auto sample = [&](const Randomizer<int>& r) {
        std::vector<int> seen;
        for (int i = 0; i < 200; ++i) seen.push_back(*r.Get());
        return seen;
    };
    // The even picker is sampled straight after seeding, so that reseeding below replays the same
    // draws; sampling the weighted one first would shift them.
    world.engine().random().InitState(9);
    const auto evenDraws = sample(even);
    const auto weightedDraws = sample(weighted);
    EXPECT_EQ(std::set<int>(evenDraws.begin(), evenDraws.end()), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::set<int>(weightedDraws.begin(), weightedDraws.end()), (std::set<int>{0, 2}))
        << "weight 0 is never drawn";
    world.engine().random().InitState(9);
    EXPECT_EQ(sample(even), evenDraws) << "same seed, same draws";
}

}  // namespace
