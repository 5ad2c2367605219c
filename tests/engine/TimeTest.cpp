// The application's pause on the fake clock: game time stands still through it, and
// the running wall clock goes on afterwards as if it had not happened.
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

// Keeps the arguments in call order, so one comparison at the end catches a missing, repeated or
// swapped notification.
class PauseRecorder : public engine::Component {
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST(TimeTest, APauseStopsGameTimeHoweverItIsSpentAndTheRunningClockGoesOnFromWhereItStopped) {
    enum class Spent { FramesRunThrough, Suspended, SuspendedWhileTheDateChanged };
    struct Case {
        const char* name;
        Spent spent;
    };
    const Case cases[] = {
        {"frames run through it", Spent::FramesRunThrough},
        {"the application is suspended", Spent::Suspended},
        {"suspended while the date is put forward an hour", Spent::SuspendedWhileTheDateChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        auto* recorder = w.world().CreateGameObject("Recorder")->AddComponent<PauseRecorder>();
        engine::Time& time = w.engine().time();
        // A second of play first gives the clocks readings other than zero, so a pause that reset
        // them would show.
        w.RunFor(1.0, kDt);
        const double game = time.time(), unscaled = time.unscaledTime(),
                     real = time.realtimeSinceStartup();
        const std::int64_t running = time.RunningUtcMilliseconds(), wall = time.UtcMilliseconds();
        EXPECT_EQ(running, wall) << "no pause yet: the running clock is the wall clock";

        w.engine().SetPaused(true);
        if (c.spent == Spent::FramesRunThrough) {
            // 900 frames of 1/60 s make 15 s, the same length as the single Advance below, so the
            // checks after the pause serve the three cases.
            for (int i = 0; i < 15 * 60; ++i) {
                w.Step(kDt);
                // ASSERT ends the test at the first bad frame instead of reporting up to 900 of
                // them.
                ASSERT_EQ(time.deltaTime(), 0.f);
                ASSERT_EQ(time.unscaledDeltaTime(), 0.f);
                ASSERT_EQ(time.RunningUtcMilliseconds(), running);
            }
        } else {
            // The clock moves without a Step, so the engine sees no frame while it is suspended.
            w.clock().Advance(15.0);
            if (c.spent == Spent::SuspendedWhileTheDateChanged)
                w.clock().SetUtcMilliseconds(time.UtcMilliseconds() + 3'600'000);
        }
        EXPECT_EQ(time.time(), game);
        EXPECT_EQ(time.unscaledTime(), unscaled);
        EXPECT_NEAR(time.realtimeSinceStartup() - real, 15.0, 1e-6) << "real time goes on";
        EXPECT_EQ(time.RunningUtcMilliseconds(), running);
        w.engine().SetPaused(false);

        w.Step(kDt);
        EXPECT_NEAR(time.deltaTime(), kDt, 1e-6)
            << "the first frame after the pause is one frame long";
        // One frame was already stepped above, so this brings the play since the pause to one
        // second.
        w.RunFor(1.0 - kDt, kDt);
        EXPECT_NEAR(time.time() - game, 1.0, 1e-6);
        EXPECT_NEAR(time.unscaledTime() - unscaled, 1.0, 1e-6);
        EXPECT_NEAR(static_cast<double>(time.RunningUtcMilliseconds() - running), 1000.0, 1.0);
        // The wall clock counts the pause: 15 s paused and 1 s played make 16, or 3616 when the
        // date also went forward an hour. The tolerance of 0.002 leaves room for readings in whole
        // milliseconds.
        const double away = c.spent == Spent::SuspendedWhileTheDateChanged ? 3600.0 : 0.0;
        EXPECT_NEAR(static_cast<double>(time.UtcMilliseconds() - wall) / 1000.0, 16.0 + away,
                    0.002);
        EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false}));
    }
}

}  // namespace
