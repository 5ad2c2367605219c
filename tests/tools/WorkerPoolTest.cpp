// Tasks spread over forked workers come back whole and in order, whatever the number of
// workers, and a worker that dies is reported rather than read as a short answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "tools/leveltool/WorkerPool.h"

namespace {

// A result unlike its neighbours: its length and bytes depend on the task, and some
// reach past a pipe's buffer, so a reader that waits on one worker at a time would stall.
std::string Payload(std::size_t i) {
    std::string s = "task " + std::to_string(i) + "\n";
    const std::size_t size = i % 5 == 4 ? 200000 : i * 37;
    for (std::size_t k = 0; k < size; ++k) s.push_back(static_cast<char>((i * 131 + k) % 256));
    return s;
}

TEST(WorkerPoolTest, ResultsComeBackInTaskOrderForAnyNumberOfWorkers) {
    for (std::size_t count : {0u, 1u, 7u, 23u}) {
        for (int jobs : {1, 2, 3, 8, 40}) {
            std::string error;
            auto got = RunInWorkers(count, jobs, Payload, error);
            ASSERT_TRUE(got) << count << " tasks, " << jobs << " jobs: " << error;
            ASSERT_EQ(got->size(), count);
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ((*got)[i], Payload(i))
                    << "task " << i << " of " << count << ", " << jobs << " jobs";
        }
    }
}

TEST(WorkerPoolTest, EachWorkerIsAProcessOfItsOwn) {
    const pid_t self = getpid();
    std::string error;
    auto many = RunInWorkers(
        6, 3, [](std::size_t) { return std::to_string(getpid()); }, error);
    ASSERT_TRUE(many) << error;
    const std::set<std::string> pids(many->begin(), many->end());
    EXPECT_EQ(pids.size(), 3u) << "tasks k, k + 3 share worker k";
    EXPECT_FALSE(pids.count(std::to_string(self)));
    EXPECT_EQ((*many)[0], (*many)[3]);
    auto one = RunInWorkers(
        2, 1, [](std::size_t) { return std::to_string(getpid()); }, error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ((*one)[0], std::to_string(self)) << "one job runs here";
}

TEST(WorkerPoolTest, AWorkerThatDiesIsNamedAndNothingIsReturned) {
    struct Case {
        const char* name;
        std::function<std::string(std::size_t)> task;
        const char* says;
    };
    const Case cases[] = {
        {"killed",
         [](std::size_t i) -> std::string {
             if (i == 5) raise(SIGKILL);
             return "fine";
         },
         "worker 3 was killed by signal 9"},
        {"exits early",
         [](std::size_t i) -> std::string {
             if (i == 4) _exit(0);
             return "fine";
         },
         "no worker handed back task 5"},
        {"throws",
         [](std::size_t i) -> std::string {
             if (i == 3) throw std::runtime_error("bad");
             return "fine";
         },
         "worker 1 exited with 4"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RunInWorkers(9, 3, c.task, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
