/*
 * Watches a neutral camp frame by frame while the player takes it, and checks that its hit flash
 * and capture burst show at the right times and on that building only.
 */
#include "battle/ActorFeedback.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {

using namespace actors;

class ActorFeedbackTest : public BattleTest {};

// Each troop that strikes the neutral camp flashes it; taking it bursts once.
TEST_F(ActorFeedbackTest, StrikesFlashAndACaptureBursts) {
    // 20 against 2, so the capture falls well within the four seconds stepped below.
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, Neutral, 2, 0, 1}});
    ActorFeedback* fx = Actor(2)->feedback;
    ASSERT_NE(fx, nullptr);
    Lay(1, 2);
    int flashFrames = 0, bursts = 0;
    bool wasBursting = false;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        tw.Step();
        // Adds one for each frame the flash is lit, so this counts frames and not strikes.
        flashFrames += fx->Flashing();
        EXPECT_EQ(fx->hitFlash->gameObject().activeSelf(), fx->Flashing());
        // A burst lasts many frames; counting only the change from off to on makes it one.
        if (fx->Bursting() && !wasBursting) ++bursts;
        wasBursting = fx->Bursting();
    }
    ASSERT_EQ(Actor(2)->Owner(), Player);
    EXPECT_GT(flashFrames, 0);
    EXPECT_EQ(bursts, 1);
    // The extra tenth of a second steps clearly past the end of the burst.
    RunFor(ActorFeedback::BurstSeconds + 0.1);
    EXPECT_FALSE(fx->captureBurst->gameObject().activeSelf()) << "gone after half a second";
    EXPECT_FALSE(Actor(1)->feedback->Bursting()) << "only the captured building";
}

}  // namespace
