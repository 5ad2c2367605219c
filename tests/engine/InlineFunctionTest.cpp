#include "engine/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using engine::InlineFunction;
using Small = InlineFunction<int(int), 48>;

// Counts the copies of a capture alive, so that a lost or doubled destruction shows.
struct LiveCount {
    int* alive;
    explicit LiveCount(int* a) : alive(a) { ++*alive; }
    LiveCount(const LiveCount& o) : alive(o.alive) { ++*alive; }
    LiveCount(LiveCount&& o) noexcept : alive(o.alive) { ++*alive; }
    ~LiveCount() { --*alive; }
};

int Twice(int x) {
    return 2 * x;
}

// Where a callable is kept: in the object when it fits and moves without throwing, on
// the heap otherwise; each still gives its answer.
TEST(InlineFunctionTest, KeepsWhatFitsInsideAndTheRestOnTheHeap) {
    const std::array<char, 40> fits{1};
    const std::array<char, 56> tooBig{2};
    const std::function<int(int)> held = [](int x) { return x + 3; };
    struct Case {
        const char* what;
        Small f;
        bool inlined;
        int answer;  // for 10
    };
    Case cases[] = {
        {"a lambda with a few numbers", Small([fits](int x) { return x + fits[0]; }), true, 11},
        {"a function pointer", Small(&Twice), true, 20},
        {"a std::function", Small(held), true, 13},
        {"a capture past the room", Small([tooBig](int x) { return x + tooBig[0]; }), false, 12},
        // Moving a const std::function copies it, and a copy may throw.
        {"a capture that copies to move", Small([held](int x) { return held(x) * 2; }), false, 26},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.f.IsInline(), c.inlined);
        EXPECT_EQ(c.f(10), c.answer);
        Small moved(std::move(c.f));
        EXPECT_FALSE(c.f) << "a moved-from function is empty";
        EXPECT_EQ(moved.IsInline(), c.inlined);
        EXPECT_EQ(moved(10), c.answer);
    }
}

// Empty sources give an empty function, which throws when called, as std::function does.
TEST(InlineFunctionTest, EmptySourcesGiveAnEmptyFunction) {
    int (*none)(int) = nullptr;
    const std::function<int(int)> emptyStd;
    Small all[] = {Small(), Small(nullptr), Small(none), Small(emptyStd)};
    for (const Small& f : all) {
        EXPECT_FALSE(f);
        EXPECT_TRUE(f == nullptr);
        EXPECT_THROW(f(1), std::bad_function_call);
    }
}

// Moves, swaps, reassignments and destruction leave exactly one capture per live function.
TEST(InlineFunctionTest, CapturesLiveExactlyAsLongAsTheirFunction) {
    for (const bool heap : {false, true}) {
        SCOPED_TRACE(heap ? "on the heap" : "inside");
        int alive = 0;
        {
            const std::array<char, 64> padding{};
            auto make = [&](int add) {
                LiveCount c(&alive);
                return heap ? Small([c, add, padding](int x) { return x + add + padding[0]; })
                            : Small([c, add](int x) { return x + add; });
            };
            Small a = make(1), b = make(2);
            EXPECT_EQ(alive, 2);
            a.swap(b);
            EXPECT_EQ(a(0) * 10 + b(0), 21);
            EXPECT_EQ(alive, 2);
            a = std::move(b);
            EXPECT_EQ(alive, 1) << "the capture a held went with it";
            EXPECT_EQ(a(0), 1);
            a = [](int x) { return -x; };
            EXPECT_EQ(alive, 0);
            EXPECT_EQ(a(4), -4);
            b = make(5);
            Small c(std::move(b));
            EXPECT_EQ(alive, 1);
        }
        EXPECT_EQ(alive, 0);
    }
}

}  // namespace
