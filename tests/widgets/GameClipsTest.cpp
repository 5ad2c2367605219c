// The synthesised clips: each is there by its name and made only when an output asks,
// within full scale, and free of clicks: one-shots start and end at silence, music
// loops join their own start, and no sample jumps as a cut wave would.
#include "widgets/GameClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "TestWorld.h"
#include "engine/Audio.h"

namespace {

// Sample counts below are written as parts of this rate, so kRate / 20 stands for 0.05 s and kRate
// * 10 for 10 s.
constexpr int kRate = 44100;

TEST(GameClipsTest, EveryClipAndTrackIsRegisteredUnderItsName) {
    TestWorld tw;
    GameClips::Register(tw.engine().audio());
    const auto names = tw.engine().audio().ClipNames();
    const std::set<std::string> expected{
        "show dialog", "button tap",  "click UI",        "victory",       "fail",
        "coin",        "frozen fire", "frozen hit",      "bomb fire",     "bomb hit",
        "intensify",   "lightning",   "player level up", "loading theme", "battle theme"};
    // Comparing sets ignores the order of registration, but a missing or an additional name fails,
    // so a new clip has to be added to the list.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(tw.engine().audio().Clip("no such clip"), nullptr);
}

TEST(GameClipsTest, ClipsSoundCleanly) {
    TestWorld tw;
    GameClips::Register(tw.engine().audio());
    for (const std::string& name : tw.engine().audio().ClipNames()) {
        // Loops are told from one-shots by the word "theme" in the name; a loop named without it
        // would be held to the one-shot limits.
        const bool music = name.find("theme") != std::string::npos;
        const auto& s = tw.engine().audio().Clip(name)->Samples(kRate);
        // This has to be an ASSERT: front() and back() below are undefined on an empty vector.
        ASSERT_GT(s.size(), static_cast<std::size_t>(kRate / 20)) << name;
        float peak = 0, jump = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            if (i) jump = std::max(jump, std::fabs(s[i] - s[i - 1]));
        }
        EXPECT_LE(peak, 1.f) << name;
        EXPECT_GT(peak, 0.3f) << name << " is too quiet to hear";
        EXPECT_LT(jump, 0.6f) << name << " has a step in it";
        if (music) {
            EXPECT_GT(s.size(), static_cast<std::size_t>(kRate * 10)) << name;
            // When a loop repeats, its first sample follows its last, so the step between those
            // two is held to a tighter limit than the 0.6 inside the clip.
            EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f) << name << " clicks at the loop";
        } else {
            EXPECT_LT(s.size(), static_cast<std::size_t>(kRate * 2.5)) << name;
            EXPECT_LT(std::fabs(s.front()), 1e-3f) << name;
            EXPECT_LT(std::fabs(s.back()), 1e-3f) << name;
        }
    }
}

TEST(GameClipsTest, SamplesAreMadeOnceAndOnlyWhenAsked) {
    int made = 0;
    engine::AudioClip clip("tone", [&](int rate) {
        ++made;
        return std::vector<float>(static_cast<std::size_t>(rate / 10), 0.f);
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.Samples(kRate).size(), static_cast<std::size_t>(kRate / 10));
    // Asking again at the same rate must return the kept samples without calling the generator, so
    // the count stays at 1 until the rate changes.
    clip.Samples(kRate);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(clip.Samples(22050).size(), 2205u) << "another device rate makes them again";
    EXPECT_EQ(made, 2);
}

}  // namespace
