/*
 * Counts a number up on a label and compares the values shown, step by step, with the ones
 * expected. The size of a rise picks the speed, a faster leg stops short of the target and a slow
 * leg finishes, while a decrease shows at once. Tests start from ShowNow, which sets a value
 * without counting, then call SetNumber and step the world while noting changes of the text. Whole
 * numbers and hundredths are checked alike, as is the pulse that goes with a count.
 */
#include "widgets/NumberDisplayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

// The first step shows as the count starts, and the end of a leg gives way to the next
// leg's first step in the same moment. Speeds that make every step visible: one step each tenth of
// a second.
NumberDisplayerConfig Steps() {
    NumberDisplayerConfig c;
    // Each row holds the speed, its duration, the step and the time between steps. Ten seconds is
    // longer than any leg here needs, so no leg is cut short unless a test lowers the duration.
    c.IntSpeedDatas = {{DisplaySpeedType::Slow, 10, 1, 0.1f},
                       {DisplaySpeedType::Medium1, 10, 2, 0.1f},
                       {DisplaySpeedType::Medium2, 10, 5, 0.1f}};
    return c;
}

class NumberDisplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = engine::CreateUIObject(tw.world(), "Number", nullptr);
        text = go->AddComponent<engine::Text>();
        displayer = go->AddComponent<IntNumberDisplayer>();
        displayer->_text = text;
        displayer->_config = &config;
        anim = go->AddComponent<NumberScaleAnim>();
        displayer->_anim = anim;
    }
    // The values the label shows, in order, until the count ends.
    std::vector<int> Watch(double seconds = 5) {
        std::vector<int> shown;
        auto note = [&] {
            const int v = std::stoi(text->text);
            if (shown.empty() || shown.back() != v) shown.push_back(v);
        };
        // SetNumber already shows the first step, so the label is noted before a frame runs. Later
        // frames add a value only when it differs from the last one, as a step lasts several
        // frames.
        note();
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            tw.Step();
            note();
        }
        return shown;
    }
    std::vector<int> Range(int from, int to, int step) {
        std::vector<int> v;
        for (int i = from; i <= to; i += step) v.push_back(i);
        return v;
    }

    TestWorld tw;
    NumberDisplayerConfig config = Steps();
    engine::Text* text = nullptr;
    IntNumberDisplayer* displayer = nullptr;
    NumberScaleAnim* anim = nullptr;
};

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(NumberDisplayerTest, ARiseCountsAtTheSpeedItsSizeCallsFor) {
    // The targets sit on the edges of the speeds: 3 is the last slow rise, 40 the last at Medium1,
    // and 41 goes to Medium2. For 40 the twos end at 40 - 3 = 37, which is never seen because the
    // slow leg's step to 38 replaces it in the same moment.
    const struct {
        int to;
        std::vector<int> shown;
    } cases[] = {
        {3, {1, 2, 3}},                             // Slow all the way
        {40, Join(Range(2, 36, 2), {38, 39, 40})},  // Medium1 to 37, then Slow
        {41, Join(Range(5, 35, 5), {39, 40, 41})},  // Medium2 to 38, then Slow
    };
    for (const auto& c : cases) {
        displayer->ShowNow(0);
        displayer->SetNumber(c.to);
        EXPECT_EQ(Watch(), c.shown) << c.to;
        EXPECT_FALSE(displayer->Counting());
    }
}

TEST_F(NumberDisplayerTest, AUsedUpDurationJumpsAndADecreaseShowsAtOnce) {
    // After 2, 4 and 6 the time is up and the count jumps to the end of the leg, 20 - 3 = 17,
    // which at once gives way to 18.
    config.IntSpeedDatas[1].Duration = 0.3f;  // Medium1: three steps
    displayer->ShowNow(0);
    displayer->SetNumber(20);
    EXPECT_EQ(Watch(), (std::vector<int>{2, 4, 6, 18, 19, 20}));
    displayer->SetNumber(4);
    EXPECT_EQ(text->text, "4") << "in the same frame";
    EXPECT_FALSE(displayer->Counting());
}

TEST_F(NumberDisplayerTest, ANewValueDuringACountStartsFromTheOldTarget) {
    displayer->ShowNow(0);
    displayer->SetNumber(40);
    tw.RunFor(0.25);
    EXPECT_NE(text->text, "40");
    // The label is still near 6 here. Counting on from there would be a rise of 44 in fives; from
    // the old target of 40 it is a rise of 10, shown in twos up to 47 and then in ones.
    displayer->SetNumber(50);
    EXPECT_EQ(Watch(), (std::vector<int>{42, 44, 46, 48, 49, 50})) << "a rise of 10 from 40";
}

TEST_F(NumberDisplayerTest, ThePulseStartsFromTheThirdCountedStep) {
    const struct { int rise, pulses; } cases[] = {{2, 0}, {3, 1}};
    for (auto c : cases) {
        anim->OnEnable();
        // Pulses are compared as a difference, so the test does not depend on the count starting
        // again from zero for each case.
        const int before = anim->Pulses();
        displayer->ShowNow(0);
        displayer->SetNumber(c.rise);
        Watch(1);
        EXPECT_EQ(anim->Pulses() - before, c.pulses) << c.rise;
        EXPECT_FALSE(anim->IsPlaying());
        EXPECT_EQ(anim->transform().LocalScale().x, 1.f) << "back to its size";
    }
}

// The fraction counter: thresholds of 0.03 and 0.4, legs stopping 0.03 short, two decimals.
TEST(FloatNumberDisplayerTest, ARiseCountsAtTheSpeedItsSizeCallsForInHundredths) {
    TestWorld tw;
    NumberDisplayerConfig config;
    config.FloatSpeedDatas = {{DisplaySpeedType::Slow, 10, 0.01f, 0.1f},
                              {DisplaySpeedType::Medium1, 10, 0.02f, 0.1f},
                              {DisplaySpeedType::Medium2, 10, 0.05f, 0.1f}};
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Number", nullptr);
    auto* text = go->AddComponent<engine::Text>();
    auto* displayer = go->AddComponent<FloatNumberDisplayer>();
    displayer->_text = text;
    displayer->_config = &config;
    auto hundredths = [](int from, int to, int step) {
        std::vector<std::string> v;
        // The expected texts are made from whole hundredths, so no rounding error builds up in the
        // list as it would by adding 0.02 repeatedly.
        for (int i = from; i <= to; i += step) v.push_back(FloatNumberDisplayer::Format(i / 100.f));
        return v;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        float to;
        std::vector<std::string> shown;
    } cases[] = {
        {0.02f, {"0.01", "0.02"}},                                      // Slow all the way
        {0.4f, join(hundredths(2, 36, 2), {"0.38", "0.39", "0.40"})},   // Medium1 to 0.37
        {0.41f, join(hundredths(5, 35, 5), {"0.39", "0.40", "0.41"})},  // Medium2 to 0.38
    };
    for (const auto& c : cases) {
        displayer->ShowNow(0);
        EXPECT_EQ(text->text, "0.00");
        displayer->SetNumber(c.to);
        // Seeded with the first step, which SetNumber has already shown, so back() is valid in the
        // loop.
        std::vector<std::string> shown{text->text};
        for (int frame = 0; frame < 300; ++frame) {
            tw.Step();
            if (shown.back() != text->text) shown.push_back(text->text);
        }
        EXPECT_EQ(shown, c.shown) << c.to;
        EXPECT_FALSE(displayer->Counting());
    }
    displayer->SetNumber(0.1f);
    EXPECT_EQ(text->text, "0.10") << "a decrease shows at once";
    displayer->SetNumber(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(text->text, "0.10") << "no number is no change";
    // A small negative value rounds to zero and must not keep its minus sign.
    EXPECT_EQ(FloatNumberDisplayer::Format(-0.001f), "0.00");
    EXPECT_EQ(FloatNumberDisplayer::Format(12.345f), "12.35");
}

}  // namespace
