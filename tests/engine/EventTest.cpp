#include "engine/Event.h"

#include <gtest/gtest.h>

#include <string>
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

// A handler that subscribes others while it runs must still find its own captures
// afterwards: small handlers sit inside the list's storage, which must not move.
TEST(EventTest, AHandlerThatAddsHandlersStillHasItsCaptures) {
    engine::Event<int> ev;
    std::vector<int> seen;
    const long long marker = 0x5eed5eed;
    int added = 0;
    // Two words of captures, so the handler is kept in place and not on the heap.
    ev.Add([&ev, marker](int v) {
        for (int i = 0; i < 64; ++i) ev.Add([](int) {});
        EXPECT_EQ(marker, 0x5eed5eed) << "captures freed while the handler ran, raise " << v;
    });
    ev.Add([&seen, &added](int v) {
        seen.push_back(v);
        ++added;
    });
    ev.Invoke(1);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(ev.Count(), 2u + 64u);
    ev.Invoke(2);  // the 64 added handlers run now, and the first adds 64 more
    EXPECT_EQ(ev.Count(), 2u + 128u);
    EXPECT_EQ(added, 2);

    // A raise from inside a raise calls what was there before the outer one began.
    engine::Event<> nested;
    int inner = 0, late = 0;
    bool once = false;
    nested.Add([&] {
        if (once) return;
        once = true;
        nested.Add([&] { ++late; });
        nested.Invoke();
        ++inner;
    });
    nested.Invoke();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(late, 0);
    nested.Invoke();
    EXPECT_EQ(late, 1);
    // A handler added and removed during one raise never runs.
    engine::EventId gone = 0;
    engine::Event<> flip;
    int ran = 0;
    flip.Add([&] {
        if (gone == 0) {
            gone = flip.Add([&] { ++ran; });
            flip.Remove(gone);
        }
    });
    flip.Invoke();
    flip.Invoke();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(flip.Count(), 1u);
}
