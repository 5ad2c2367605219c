#include "engine/Event.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EventTest, RaisesEveryHandlerInOrderAndSurvivesChangesWhileRaising) {
    engine::Event<int> ev;
    std::vector<std::string> calls;
    engine::EventId second = 0;
    ev.Add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        ev.Remove(second);  // removing a later handler skips it at once
        ev.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = ev.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
    EXPECT_EQ(ev.Count(), 3u);
}
