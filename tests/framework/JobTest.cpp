/*
 * Covers the life of a coroutine job: creation, start, pause, kill, normal end, failure and
 * stopping by client. Most tests drive a counting routine one frame at a time and compare the step
 * count with what the job reports. OnComplete carries a flag that is true for a killed job and
 * false for one that ended by itself. StopAll is the exception, as it raises no completion but
 * still releases routines that await a job.
 */
#include "framework/Job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "TestWorld.h"
#include "framework/JobManager.h"

namespace {

// Counts its steps, one per frame, until `limit`.
engine::Routine Counter(int& steps, int limit = 1000) {
    // The count goes up before the wait, so a routine that has just been entered already shows 1.
    // The routine holds a reference, so the counter must outlive the last step.
    for (int i = 0; i < limit; ++i) {
        ++steps;
        co_await engine::Wait::NextFrame();
    }
}

class JobTest : public ::testing::Test {
protected:
    void SetUp() override { w.Step(); }

    // Records each completion flag in the fixture's list and returns the job, so it can wrap the
    // call that creates it.
    std::shared_ptr<Job> Track(std::shared_ptr<Job> job) {
        job->OnComplete.Add([this](bool killed) { completions.push_back(killed); });
        return job;
    }

    TestWorld w;
    std::vector<bool> completions;
};

// Make leaves the count at 0 until the next frame, then 1. MakeImmediately gives 1 at creation and
// 2 after a frame.
TEST_F(JobTest, MakeStepsFirstOnTheNextFrameMakeImmediatelyAtOnce) {
    struct Case {
        bool immediately;
        int stepsAtCreation;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        int steps = 0;
        auto job = c.immediately ? Job::MakeImmediately(Counter(steps)) : Job::Make(Counter(steps));
        EXPECT_TRUE(job->Running());
        EXPECT_EQ(steps, c.stepsAtCreation) << "immediately=" << c.immediately;
        w.Step();
        EXPECT_EQ(steps, c.stepsAtCreation + 1) << "immediately=" << c.immediately;
        // The routine refers to this pass's local counter. Left running, it would write to a dead
        // variable when the next pass steps the world.
        job->Kill();
    }
}

TEST_F(JobTest, NotStartedJobWaitsForStartAndStartsOnlyOnce) {
    int steps = 0;
    // The false second argument creates the job without starting it, so the frames that follow do
    // nothing.
    auto job = Job::Make(Counter(steps), false, true);
    w.RunFor(0.1);
    EXPECT_FALSE(job->Running());
    EXPECT_EQ(steps, 0);
    job->Start();
    job->Start();
    // The first step runs inside Start, before any frame, and the second Start adds none.
    EXPECT_EQ(steps, 1);
    w.Step();
    EXPECT_EQ(steps, 2) << "a second Start must not run a second driver";
    EXPECT_TRUE(w.Logged(engine::LogType::Warning, "already started"));
}

TEST_F(JobTest, PausedJobTakesNoStepsAndContinuesWhereItStopped) {
    int steps = 0;
    auto job = Job::MakeImmediately(Counter(steps));
    // One step at creation and one in this frame make 2, the value that must hold during the
    // pause.
    w.Step();
    ASSERT_EQ(steps, 2);
    job->Pause();
    EXPECT_TRUE(job->Paused());
    w.RunFor(0.5);
    EXPECT_EQ(steps, 2);
    job->Unpause();
    w.Step();
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(job->Running());
}

TEST_F(JobTest, CompletesOnceKilledTrueOrFinishedFalse) {
    int killedSteps = 0, finishedSteps = 0;
    auto killed = Job::MakeImmediately(Counter(killedSteps));
    // With a limit of 3 this routine runs out on its own, in contrast to the other job, which is
    // killed.
    auto finished = Job::MakeImmediately(Counter(finishedSteps, 3));
    std::vector<bool> killedEvents, finishedEvents;
    killed->OnComplete.Add([&](bool k) { killedEvents.push_back(k); });
    finished->OnComplete.Add([&](bool k) { finishedEvents.push_back(k); });

    killed->Pause();
    killed->Kill();  // also clears the pause, so the driver gets to end
    EXPECT_FALSE(killed->Running());
    EXPECT_FALSE(killed->Paused());
    w.RunFor(1);
    // The single step is the one taken at creation.
    EXPECT_EQ(killedSteps, 1) << "a killed job takes no further step";
    EXPECT_EQ(killedEvents, std::vector<bool>{true});
    EXPECT_EQ(finishedSteps, 3);
    EXPECT_EQ(finishedEvents, std::vector<bool>{false});
    EXPECT_FALSE(finished->Running());
}

TEST_F(JobTest, ThrowingRoutineIsLoggedAndEndsTheJob) {
    // A static member function has no captures, so nothing it uses can dangle while it is
    // suspended. The wait before the throw makes the error arise in a later frame, not in the
    // creating call.
    struct Throws {
        static engine::Routine Run() {
            co_await engine::Wait::NextFrame();
            throw std::runtime_error("broken step");
        }
    };
    // The owner makes this a client job, so the final count of 0 shows that a failed job also
    // leaves the client list.
    engine::GameObject* owner = w.world().CreateGameObject("Owner");
    auto job = Track(Job::Make(Throws::Run(), owner));
    w.RunFor(0.1);
    EXPECT_TRUE(w.Logged(engine::LogType::Error, "broken step"));
    EXPECT_FALSE(job->Running());
    // A routine that throws completes with false, the same flag as a normal end; only a kill
    // reports true.
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(JobManager::ClientJobCount(), 0u);
}

TEST_F(JobTest, StopEndsOnlyTheJobsOfThatLiveClient) {
    engine::GameObject* a = w.world().CreateGameObject("A");
    engine::GameObject* b = w.world().CreateGameObject("B");
    int stepsA = 0, stepsB = 0, stepsFree = 0;
    auto jobA = Track(Job::Make(Counter(stepsA), a));
    auto jobB = Job::Make(Counter(stepsB), b);
    // This job has no client, so it is not part of the count of 2 and Stop cannot reach it.
    auto free = Job::Make(Counter(stepsFree));
    EXPECT_EQ(JobManager::ClientJobCount(), 2u);

    JobManager::Stop(a);
    w.RunFor(0.5);
    // Make would have taken the first step in the next frame, and Stop came before it.
    EXPECT_EQ(stepsA, 0);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(jobB->Running());
    EXPECT_TRUE(free->Running());
    EXPECT_GT(stepsB, 0);
    EXPECT_EQ(JobManager::ClientJobCount(), 1u) << "an ended client job leaves the list";

    // A dead client matches nothing, and nothing is stopped while quitting.
    w.world().Destroy(b);
    w.Step();
    JobManager::Stop(b);
    EXPECT_TRUE(jobB->Running());
    engine::GameObject* c = w.world().CreateGameObject("C");
    auto jobC = Job::Make(Counter(stepsA), c);
    JobManager::IsQuiting = true;
    JobManager::Stop(c);
    // The flag is static and outlives this test, so it must be put back or later Stop calls would
    // be ignored.
    JobManager::IsQuiting = false;
    EXPECT_TRUE(jobC->Running());
}

TEST_F(JobTest, StopAllRaisesNothingAndReleasesWaiters) {
    int steps = 0;
    engine::GameObject* client = w.world().CreateGameObject("Client");
    auto job = Track(Job::Make(Counter(steps), client));
    // Created but not started; the waiter below starts it through StartAsCoroutine.
    auto awaited = Track(Job::Make(Counter(steps), false, false));
    bool waiterDone = false;
    struct Waiter {
        // The job pointer is taken by value, so the routine's own frame keeps the job alive while
        // it is suspended.
        static engine::Routine Run(std::shared_ptr<Job> j, bool& done) {
            co_await j->StartAsCoroutine();
            done = true;
        }
    };
    auto* host = client->AddComponent<engine::Component>();
    host->StartCoroutine(Waiter::Run(awaited, waiterDone));
    w.RunFor(0.2);
    ASSERT_GT(steps, 0);
    ASSERT_FALSE(waiterDone);

    JobManager::Instance()->StopAll();
    // Both jobs add to the same counter, so one unchanged number proves that both have stopped.
    const int stepsAtStop = steps;
    w.RunFor(0.5);
    EXPECT_EQ(steps, stepsAtStop);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(JobManager::ClientJobCount(), 0u);
    EXPECT_TRUE(waiterDone) << "a routine awaiting a stopped job must not hang";
}

TEST_F(JobTest, StartAsCoroutineResumesTheAwaiterAfterTheJobEnds) {
    int steps = 0;
    auto job = Track(Job::Make(Counter(steps, 5), false, false));
    std::vector<int> order;
    struct Waiter {
        static engine::Routine Run(std::shared_ptr<Job> j, std::vector<int>& order,
                                   const std::vector<bool>& done) {
            co_await j->StartAsCoroutine();
            // Stores how many completions had been recorded on resuming: 1 means OnComplete ran
            // first, 0 would mean the awaiter was resumed too early.
            order.push_back(static_cast<int>(done.size()));
        }
    };
    // The waiter runs at once up to its await, which starts the job; that is why the job is
    // running before any frame has passed.
    auto wait = Job::MakeImmediately(Waiter::Run(job, order, completions));
    EXPECT_TRUE(job->Running());
    w.RunFor(0.5);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(order, std::vector<int>{1}) << "the awaiter continues once, after OnComplete";
    EXPECT_FALSE(wait->Running());
}

TEST_F(JobTest, DelayedKillComesFromTheTimerThread) {
    int steps = 0;
    auto job = Track(Job::Make(Counter(steps)));
    job->Kill(0.02f);
    EXPECT_TRUE(job->Running());
    // The world is not stepped here, so the job can only be ended from another thread. The
    // five-second deadline turns a kill that never comes into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (job->Running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_FALSE(job->Running());
    w.Step();
    // The job was killed before its first frame, so the routine never took a step.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

}  // namespace
