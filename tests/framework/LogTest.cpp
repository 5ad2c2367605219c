/*
 * Checks the two logging front ends and the formatter beneath them by looking at the newest line
 * in the world's log. LDebug adds a coloured title and obeys one switch, while Tessel::Log asks a
 * replaceable delegate whether a tag may be written and how the line should look. That delegate is
 * shared by all callers, so a test that replaces it must put the default back.
 */
#include "framework/Log.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/LDebug.h"

namespace {

std::string LastLine(TestWorld& tw) {
    return tw.log().Lines().empty() ? "" : tw.log().Lines().back().text;
}

TEST(LDebugTest, LinesCarryTheColouredTitleAndTheSwitchSilencesEverything) {
    TestWorld tw;
    tw.engine().resources().SetOverride("LogSwitcher", R"({"Open": true})");
    LDebug::Log("x");
    EXPECT_EQ(LastLine(tw), "<color=00FF2FF>Veyloft:</color> x");
    LDebug::LogWarning("Net", "slow");
    EXPECT_EQ(tw.log().Lines().back().type, engine::LogType::Warning);
    EXPECT_EQ(LastLine(tw), "<color=FFF700>Net:</color> slow");
    LDebug::LogError("Net", "down");
    EXPECT_EQ(tw.log().Lines().back().type, engine::LogType::Error);
    EXPECT_EQ(LastLine(tw), "<color=00FF2FF>Net:</color> down");

    // With the switch closed even errors are dropped, unlike Tessel::Log, where they pass.
    LogSwitcher::Instance().Open = false;
    const auto before = tw.log().Lines().size();
    LDebug::Log("a");
    LDebug::LogError("t", "b");
    EXPECT_EQ(tw.log().Lines().size(), before);
}

// Goes through three delegates in turn. The default writes the tag as a number, and InfoVars joins
// its values without separators, so "a", 1, "b" becomes "a1b".
TEST(TaggedLogTest, CheckersFormatTagsAndErrorsBypassTheCheck) {
    TestWorld tw;
    Tessel::Log::Warning(Tessel::LogTag::Http, "a");
    EXPECT_EQ(LastLine(tw), "<color=yellow>14</color>: a");
    Tessel::Log::InfoVars(0, "a", 1, "b");
    EXPECT_EQ(LastLine(tw), "<color=yellow>0</color>: a1b");
    Tessel::Log::InfoFormat(5, "x={0},y={1:D3}", 1.5, 7);
    EXPECT_EQ(LastLine(tw), "<color=yellow>5</color>: x=1.5,y=007");

    Tessel::Log::Init(std::make_unique<Tessel::GizmoCheckTagDelegate>());
    tw.RunFor(2.0, 1.0 / 60);  // 120 frames
    // The number in brackets is the frame count: 2 seconds in steps of 1/60 make 120 frames.
    Tessel::Log::Warning(14, "a");
    EXPECT_EQ(LastLine(tw), "Http(120): a");

    // Refuses each tag, so the line that still arrives proves that Error skips Check. It is
    // formatted by the delegate all the same.
    struct Mute : Tessel::ICheckTagDelegate {
        bool Check(int) override { return false; }
        std::string GetTagFormatString(int t, const std::string& v) override {
            return std::to_string(t) + v;
        }
    };
    Tessel::Log::Init(std::make_unique<Mute>());
    const auto before = tw.log().Lines().size();
    Tessel::Log::Info(1, "dropped");
    Tessel::Log::Debug(1, "dropped");
    Tessel::Log::Warning(1, "dropped");
    EXPECT_EQ(tw.log().Lines().size(), before);
    Tessel::Log::Error(1, "kept");
    EXPECT_EQ(LastLine(tw), "1kept");
    // Restores the shared default, otherwise later tests would run muted.
    Tessel::Log::Init(std::make_unique<Tessel::DefaultCheckTagDelegate>());
}

// Numbers just outside the range, 31 and -1, give an empty name.
TEST(TaggedLogTest, TagNamesCoverZeroToThirty) {
    EXPECT_EQ(Tessel::LogTag::GetTag(0), "None");
    EXPECT_EQ(Tessel::LogTag::GetTag(14), "Http");
    EXPECT_EQ(Tessel::LogTag::GetTag(30), "HoloStar");
    EXPECT_EQ(Tessel::LogTag::GetTag(31), "");
    EXPECT_EQ(Tessel::LogTag::GetTag(-1), "");
}

// D2 pads with zeros, so 5 gives "05", and N0 groups thousands. 2.25 lies exactly halfway and F1
// gives the even digit, "2.2". A float must print as "0.1" without the extra digits of its double
// value, and a hole with no argument stays as written.
TEST(StringFormatTest, NumberedHolesWithSpecs) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {StringFormat("Level {0}", 7), "Level 7"},
        {StringFormat("{1}-{0}", "a", "b"), "b-a"},
        {StringFormat("{0:D2}:{1:D2}", 5, 9), "05:09"},
        {StringFormat("{0:F1}", 2.25), "2.2"},
        {StringFormat("{0:N0}", 1234567), "1,234,567"},
        {StringFormat("{0}", 0.1f), "0.1"},
        {StringFormat("{0}", 3.0), "3"},
        {StringFormat("{{{0}}}", true), "{True}"},
        {StringFormat("{2} stays", 1), "{2} stays"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
