/*
 * Checks that a coroutine waiting for real seconds resumes even while the game's time scale is
 * zero.
 */
#include "framework/Yielders.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/Job.h"

namespace {

TEST(YieldersTest, WaitForRealSecondsIgnoresTheTimeScale) {
    struct Routine {
        static engine::Routine Run(bool& done) {
            co_await Yielders::WaitForRealSeconds(0.5f);
            done = true;
        }
    };
    TestWorld w;
    w.Step();
    // Game time now stands still, so a wait measured in it would not end. The 0.5 s wait is
    // checked at 0.4 s and again at 0.6 s.
    w.engine().time().SetTimeScale(0);
    const double gameTime = w.engine().time().time();
    bool done = false;
    Job::Make(Routine::Run(done));
    w.RunFor(0.4);
    EXPECT_FALSE(done);
    w.RunFor(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(w.engine().time().time(), gameTime) << "game time stood still";
}

}  // namespace
