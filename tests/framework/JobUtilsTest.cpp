/*
 * Checks when delayed tasks run: after a given time, at the end of the next frame, or not at all
 * if the returned job is killed first. The tests step a simulated clock and compare the time,
 * frame number or order at which the task ran.
 */
#include "framework/JobUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "framework/Job.h"

namespace {

TEST(JobUtilsTest, DelayRunsOnceAfterTheDelayAndNeverInTheCallingFrame) {
    constexpr double dt = 1.0 / 60.0;
    for (const float delay : {0.f, 1.f}) {
        // A new world for each delay keeps the clock and any leftover jobs of one pass out of the
        // next.
        TestWorld w;
        w.Step();
        const double calledAt = w.engine().time().time();
        int runs = 0;
        double ranAt = -1;
        JobUtils::Delay(delay, [&] {
            ++runs;
            ranAt = w.engine().time().time();
        });
        w.Step();
        // Even a delay of 0 must not run in this first step.
        EXPECT_EQ(runs, 0) << "delay " << delay;
        w.RunFor(delay + 0.5);
        EXPECT_EQ(runs, 1) << "delay " << delay;
        EXPECT_GE(ranAt - calledAt, delay) << "delay " << delay;
        // The task may be late by up to two frames of 1/60 s: for a delay of 1 it must run between
        // 1 and about 1.0333 seconds after the call. The extra 1e-6 allows for rounding.
        EXPECT_LE(ranAt - calledAt, delay + 2 * dt + 1e-6) << "delay " << delay;
    }
}

TEST(JobUtilsTest, DelayNextFrameRunsAtTheEndOfTheNextFrame) {
    // Writes the frame number in LateUpdate, giving a mark to compare the task's place within a
    // frame against.
    struct Recorder : engine::Component {
        std::vector<std::string>* out = nullptr;
        void LateUpdate() override {
            out->push_back("late" + std::to_string(engine::Engine::Get().time().frameCount()));
        }
    };
    TestWorld w;
    std::vector<std::string> events;
    w.world().CreateGameObject("Recorder")->AddComponent<Recorder>()->out = &events;
    w.Step();
    const auto frame = w.engine().time().frameCount();
    JobUtils::DelayNextFrame([&] {
        events.push_back("task" + std::to_string(engine::Engine::Get().time().frameCount()));
    });
    w.RunFor(0.1);
    const std::string next = std::to_string(frame + 1);
    // If frame is 1, the list begins late1, late2, task2: the task runs in the following frame and
    // after that frame's LateUpdate.
    const std::vector<std::string> expected = {"late" + std::to_string(frame), "late" + next,
                                               "task" + next};
    // Guards the begin() + 3 below, which would run past the end of a shorter list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), expected);
    EXPECT_EQ(std::count(events.begin(), events.end(), "task" + next), 1);
}

TEST(JobUtilsTest, KilledDelayNeverRunsItsTask) {
    TestWorld w;
    bool ran = false;
    auto job = JobUtils::Delay(0.5f, [&] { ran = true; });
    w.Step();
    job->Kill();
    // One second is well past the 0.5 second delay, so a task that survived the kill would have
    // shown itself.
    w.RunFor(1);
    EXPECT_FALSE(ran);
}

}  // namespace
