// What the battle's cues sound and pulse like once the game is put together, and the
// result's music and sound, heard through the audio log.
#include "framework/GameFeedback.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/Audio.h"

namespace {

using namespace actors;
using Sounds = std::vector<std::string>;

// Plays a battle with an audio log installed as both the sound output and the haptics, then
// compares the lines it writes. Sounds, music and pulses go to one stream, so their order is
// checked as well as their presence. Heard empties that stream on each call, so a check sees only
// what happened since the one before.
class GameFeedbackTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        tw.engine().audio().SetOutput(&log);
        tw.engine().audio().SetHaptics(&log);
        Play({{1, Camp, Player, 10, 0, -2}, {2, Camp, AiA, 10, 0, 2}}, 3);
        // Throws away what starting the battle logged, so each test begins with an empty log.
        Heard();
    }
    void TearDown() override {
        // The log belongs to this fixture and is destroyed before the base's world, so the engine
        // must let go of it first.
        tw.engine().audio().SetOutput(nullptr);
        tw.engine().audio().SetHaptics(nullptr);
    }
    Sounds Heard() {
        Sounds lines;
        std::istringstream in(out.str());
        // Cuts each line after its first comma, which drops the leading field. A line with no
        // comma is kept whole, because npos plus 1 wraps to 0.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(',') + 1));
        out.str("");
        return lines;
    }

    std::ostringstream out;
    engine::NullAudioOutput silent;
    engine::NullHaptics still;
    engine::AudioLog log{out, silent, still};
};

TEST_F(GameFeedbackTest, EachCueHasItsSoundAndPulse) {
    struct Case {
        FeedbackCue cue;
        Sounds heard;
    };
    const Case cases[] = {
        {FeedbackCue::ShowDialog, {R"("sound":"show dialog"})"}},
        {FeedbackCue::LineTake, {R"("haptic":"light"})"}},
        {FeedbackCue::LineCreate, {R"("haptic":"light"})", R"("sound":"click UI"})"}},
        {FeedbackCue::Lightning, {R"("sound":"lightning"})"}},
        {FeedbackCue::FrozenFire, {R"("sound":"frozen fire"})"}},
        {FeedbackCue::FrozenHit, {R"("haptic":"medium"})", R"("sound":"frozen hit"})"}},
        {FeedbackCue::BombFire, {R"("sound":"bomb fire"})"}},
        {FeedbackCue::BombHit, {R"("haptic":"medium"})", R"("sound":"bomb hit"})"}},
        {FeedbackCue::Intensify, {R"("sound":"intensify"})"}},
        {FeedbackCue::PlayerLevelUp, {R"("sound":"player level up"})"}},
        {FeedbackCue::MusicStart, {}},  // the battle's music already plays
    };
    for (const Case& c : cases) {
        GameFeedback::Raise(c.cue);
        EXPECT_EQ(Heard(), c.heard) << static_cast<int>(c.cue);
    }
}

TEST_F(GameFeedbackTest, AResultStopsTheMusicWithItsSoundAndTheNextStartPlaysItAgain) {
    // The false reports a loss, hence the fail sound after the music stops.
    Levels().OnLevelDecided.Invoke(3, false);
    EXPECT_EQ(Heard(),
              (Sounds{R"("music":"battle theme","action":"stop"})", R"("sound":"fail"})"}));
    // The same cue logs nothing while the music plays; it is heard here because the result stopped
    // the music.
    GameFeedback::Raise(FeedbackCue::MusicStart);
    EXPECT_EQ(Heard(), Sounds{R"("music":"battle theme","action":"play"})"});
}

}  // namespace
