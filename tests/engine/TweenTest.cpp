/*
 * Plays tweens, sequences, shakes and walks in a test world and checks values, callbacks, handles
 * and pool sizes after chosen amounts of time. Tests make a tween through the manager, set it up
 * by chained calls on its handle, then call Play, which steps the world and keeps `now` in step
 * for callbacks that log times. Most steps are 0.25 s, which binary floating point holds exactly,
 * so many end values and times are compared without a tolerance. Callbacks capture the tests'
 * locals by reference, so a tween must have ended before the locals of its loop round go away.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/IAlpha.h"

using engine::Ease;
using engine::LoopType;
using engine::TweenHandle;
using engine::Vec3;

namespace {

constexpr float EPS = 1e-4f;

// Stands in for something that can be faded: Fade reaches it through IAlpha alone, and tests read
// or preset `alpha` directly without going through SetAlpha.
class AlphaProbe : public engine::Component, public engine::IAlpha {
public:
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override {
        alpha = a;
        ++sets;
    }
    float alpha = 1;
    int sets = 0;
};

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { world.Frame(); }  // the clock's first frame has no length

    engine::TweenManager& tweens() { return world.engine().tweens(); }
    engine::GameObject* Make(const char* name, Vec3 at = {}) {
        auto* g = world.world().CreateGameObject(name);
        g->transform().SetLocalPosition(at);
        return g;
    }
    float X(engine::GameObject* g) { return g->transform().LocalPosition().x; }
    // Steps of `dt` for `seconds`; `now` keeps the time since the test began.
    void Play(double seconds, double dt = 0.25) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient that lands just under a
        // whole number does not lose its last frame. With the default step, 0.75 s gives 3 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            // Moved on before the step, so a callback that runs inside the frame reads the time at
            // the frame's end. A callback due at 0.75 s logs 0.75, not 0.5.
            now += dt;
            world.Step(dt);
        }
    }

    TestWorld world;
    double now = 0;
};

TEST(EaseTest, ShapesHitTheirKnownValuesAndEndpoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The inputs are picked for results that can be worked out by hand. InOutQuad at 0.25 is 2 *
    // 0.25 * 0.25 = 0.125, InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and OutSine at 1/3 is sin(30
    // degrees) = 0.5. The last two rows go outside 0 to 1 and expect the time to be clamped: -1
    // gives the start value 0 and 2 gives the end value 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InCirc, 0.6f, 0.2f},       {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InOutCirc, 0.3f, 0.1f},    {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutSine, 1.f / 3.f, 0.5f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},   {Ease::OutQuad, -1.f, 0.f},
        {Ease::InCubic, 2.f, 1.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, EPS)
            << "ease " << static_cast<int>(c.ease) << " t " << c.t;
    }
    // Walks the enum by number, so it relies on the eases being numbered without gaps from 0 up to
    // InOutBack. An ease placed after InOutBack would not be visited.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
        EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 0.f), 0.f, EPS) << e;
        EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 1.f), 1.f, EPS) << e;
    }
    EXPECT_GT(engine::Evaluate(Ease::OutBack, 0.7f), 1.f);  // overshoots on the way
}

TEST_F(TweenTest, MoveFollowsItsEaseFromWhereTheObjectIsWhenItFirstPlays) {
    struct Case {
        Ease ease;
        float at;  // seconds into a 1 s move
        float fraction;
    };
    const Case cases[] = {{Ease::Linear, 0.25f, 0.25f},
                          {Ease::OutQuad, 0.25f, 0.4375f},
                          {Ease::InCubic, 0.5f, 0.125f},
                          {Ease::OutCirc, 0.5f, 0.8660254f},
                          {Ease::InOutQuad, 0.75f, 0.875f}};
    for (const Case& c : cases) {
        auto* g = Make("mover");
        int completed = 0;
        TweenHandle h =
            tweens().Move(g->transform(), {10, 0, 0}, 1.f).SetEase(c.ease).OnComplete([&] {
                ++completed;
            });
        // The start must be read when the tween first plays. Had it been taken at creation, the
        // linear case would show 2.5 at a quarter of the way from 0, not the 4 expected from 2.
        g->transform().SetPosition({2, 0, 0});  // moved after the tween was made, before it plays
        Play(c.at);
        // The way left from 2 to 10 is 8 long. OutQuad at 0.25 s has covered 1 - 0.75 * 0.75 =
        // 0.4375 of it, so x is 5.5.
        EXPECT_NEAR(X(g), 2 + 8 * c.fraction, EPS) << static_cast<int>(c.ease);
        EXPECT_TRUE(h.IsPlaying());
        // Runs past the end in each case, so the single completion below also shows that later
        // frames do not complete the tween again.
        Play(1.0);
        EXPECT_EQ(X(g), 10.f);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());
        world.world().DestroyImmediate(g);
    }
}

// Move takes a world position, while MoveLocal and Scale work in the parent's space. The parent
// sits at x 5 with scale 2, so `a` starts at world x 5 and is at 7 halfway to 9. World (9, 4, 0)
// is then local ((9 - 5) / 2, 4 / 2, 0) = (2, 2, 0).
TEST_F(TweenTest, WorldMoveLocalMoveAndScaleUnderAScaledParent) {
    auto* parent = Make("parent", {5, 0, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    auto* a = world.world().CreateGameObject("a", parent);
    auto* b = world.world().CreateGameObject("b", parent);
    tweens().Move(a->transform(), {9, 4, 0}, 0.5f).SetEase(Ease::Linear);
    tweens().MoveLocal(b->transform(), {1, 1, 0}, 0.5f).SetEase(Ease::Linear);
    // The single number is the goal for x, y and z alike, so the scale ends at (3, 3, 3) and x
    // passes 2 halfway from 1.
    tweens().Scale(b->transform(), 3.f, 0.5f).SetEase(Ease::Linear);
    world.Step(0.25);
    EXPECT_NEAR(a->transform().Position().x, 7.f, EPS);
    EXPECT_NEAR(b->transform().LocalScale().x, 2.f, EPS);
    world.Step(0.25);
    EXPECT_EQ(a->transform().Position(), Vec3(9, 4, 0));
    EXPECT_EQ(a->transform().LocalPosition(), Vec3(2, 2, 0));
    EXPECT_EQ(b->transform().LocalPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(b->transform().LocalScale(), Vec3(3, 3, 3));
}

TEST_F(TweenTest, DelayHoldsTheStartThenLoopsRestartOrYoyo) {
    struct Case {
        int loops;
        LoopType type;
        float at1_0, at1_75, atEnd;  // x at 1.0 s, 1.75 s and 2.5 s after creation
    };
    // After the 0.5 s delay each loop lasts 1 s. At 1.75 s the tween is 1.25 s in, a quarter
    // through loop two: Restart is at 0.25 and Yoyo, on its way back, at 0.75. At 2.5 s the second
    // loop ends, at 1 for Restart and at 0 for Yoyo.
    const Case cases[] = {{2, LoopType::Restart, 0.5f, 0.25f, 1.f},
                          {2, LoopType::Yoyo, 0.5f, 0.75f, 0.f},
                          {3, LoopType::Yoyo, 0.5f, 0.75f, 0.f}};
    for (const Case& c : cases) {
        auto* g = Make("looper");
        int completed = 0;
        TweenHandle h = tweens()
                            .MoveLocal(g->transform(), {1, 0, 0}, 1.f)
                            .SetEase(Ease::Linear)
                            .SetDelay(0.5f)
                            .SetLoops(c.loops, c.type)
                            .OnComplete([&] { ++completed; });
        // The delay counts once, not per loop: two loops give 2.5 s and three give 3.5 s.
        EXPECT_NEAR(h.Duration(), 0.5f + c.loops, EPS);
        now = 0;
        Play(0.5);
        EXPECT_EQ(X(g), 0.f);
        Play(0.5);
        EXPECT_NEAR(X(g), c.at1_0, EPS);
        Play(0.75);
        EXPECT_NEAR(X(g), c.at1_75, EPS);
        Play(0.75);
        // Three loops run until 3.5 s, so just the two-loop cases have ended at this point.
        if (c.loops == 2) {
            EXPECT_NEAR(X(g), c.atEnd, EPS);
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(h.IsActive());
        }
        Play(2.0);
        EXPECT_NEAR(X(g), c.loops == 3 ? 1.f : c.atEnd,
                    EPS);  // three yoyo loops end at the far end
        EXPECT_EQ(completed, 1);
        world.world().DestroyImmediate(g);
    }
    auto* g = Make("endless");
    // A loop count of -1 means endless: after 20 s, or 40 loops, the tween still plays, and its
    // duration is infinity.
    TweenHandle endless = tweens().MoveLocal(g->transform(), {1, 0, 0}, 0.5f).SetLoops(-1);
    Play(20);
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_TRUE(std::isinf(endless.Duration()));
}

TEST_F(TweenTest, ValueTweensThroughGettersAndSetters) {
    float f = 2;
    Vec3 v{1, 1, 1};
    engine::Color col{0.2f, 0.2f, 0.2f, 0.2f};
    float alpha = 0.5f;
    // Half of the way from 2 to 4 is the 3 checked at 0.5 s.
    tweens().To([&] { return f; }, [&](float x) { f = x; }, 4.f, 1.f).SetEase(Ease::Linear);
    // SetRelative makes the given value an offset from the start: (1, 1, 1) plus (2, 0, 0) ends at
    // (3, 1, 1), with x at 2 halfway.
    tweens()
        .To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{2, 0, 0}, 1.f)
        .SetEase(Ease::Linear)
        .SetRelative();
    // From replaces the getter's value as the start. Halfway from 0 to 1 is 0.5; starting from the
    // current 0.2 would give 0.6.
    tweens()
        .To([&] { return col; }, [&](engine::Color x) { col = x; }, engine::Color{1, 1, 1, 1}, 1.f)
        .SetEase(Ease::Linear)
        .From(engine::Color{0, 0, 0, 0});
    // Keeps the highest alpha ever set, because an overshoot happens on the way and would be gone
    // again by the end.
    float highest = 0;
    tweens()
        .Fade([&] { return alpha; },
              [&](float a) {
                  alpha = a;
                  highest = std::max(highest, a);
              },
              1.f, 1.f)
        .SetEase(Ease::OutBack);
    auto* probe = Make("probe")->AddComponent<AlphaProbe>();
    probe->alpha = 0.f;
    // The same fade through IAlpha instead of a getter and a setter; it too must land exactly on
    // 1.
    tweens().Fade(*probe, 1.f, 1.f).SetEase(Ease::OutBack);
    Play(0.5);
    EXPECT_NEAR(f, 3.f, EPS);
    EXPECT_NEAR(v.x, 2.f, EPS);
    EXPECT_NEAR(col.g, 0.5f, EPS);
    Play(0.5);
    EXPECT_EQ(f, 4.f);
    EXPECT_EQ(v, Vec3(3, 1, 1));  // relative: two on from the start
    EXPECT_EQ(col, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(alpha, 1.f);
    EXPECT_LE(highest, 1.f);  // the overshooting ease is clamped for alpha
    EXPECT_EQ(probe->alpha, 1.f);
    // With an empty getter no tween is made: the result equals a default handle, and a warning is
    // logged.
    EXPECT_EQ(tweens().To(
                  std::function<float()>{}, [](float) {}, 1.f, 1.f),
              TweenHandle{});
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "needs a getter and a setter"));
}

// The defaulted comparison lets a whole log be checked at once, names, order and times together.
// The times are compared exactly, which works because they are sums of 0.25.
struct Event {
    std::string what;
    double at;
    bool operator==(const Event&) const = default;
};

// A sequence exercising every way of adding a part; returns the end of its move.
TweenHandle BuildSequence(engine::TweenManager& tw, engine::GameObject* g, float& f,
                          std::vector<Event>& log, const double& now) {
    // Makes a callback that logs its own copy of the name with the value `now` has when the
    // callback runs. The log and `now` are held by reference, so both must outlive the sequence.
    auto note = [&log, &now](std::string what) {
        return [&log, &now, what] { log.push_back({what, now}); };
    };
    // The parts are made first as ordinary tweens and added below before a frame runs, since a
    // part that has already played is refused.
    TweenHandle a =
        tw.MoveLocal(g->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete(note("A"));
    TweenHandle b = tw.Scale(g->transform(), 2.f, 1.f).SetEase(Ease::Linear);
    // Relative: it ends 2 on from wherever A left the object.
    TweenHandle c = tw.MoveLocal(g->transform(), {2, 0, 0}, 1.f)
                        .SetEase(Ease::Linear)
                        .SetRelative()
                        .OnComplete(note("C"));
    TweenHandle d =
        tw.To([&f] { return f; }, [&f](float x) { f = x; }, 1.f, 0.5f).SetEase(Ease::Linear);
    // The handle returned is the sequence's. `a` and `b` run from 0 to 1 s, the interval lasts
    // until 1.5, and `c` runs from 1.5 to 2.5. The inserted `d` takes 0.25 to 0.75 and its
    // callback falls on 0.75, both inside what is already there, so the length stays 2.5 s.
    return tw.Sequence()
        .Append(a)
        .Join(b)
        .AppendInterval(0.5f)
        .AppendCallback(note("interval over"))
        .Append(c)
        .Insert(0.25f, d)
        .InsertCallback(0.75f, note("inserted"))
        .OnComplete(note("sequence"));
}

TEST_F(TweenTest, SequencePlaysAppendJoinInsertIntervalAndCallbacksInTime) {
    auto* g = Make("seq");
    float f = 0;
    std::vector<Event> log;
    TweenHandle seq = BuildSequence(tweens(), g, f, log, now);
    EXPECT_NEAR(seq.Duration(), 2.5f, EPS);
    // At 0.5 s the first move and the scale are halfway, and so is the inserted value, which runs
    // from 0.25 to 0.75.
    Play(0.5);
    EXPECT_NEAR(X(g), 0.5f, EPS);
    EXPECT_NEAR(g->transform().LocalScale().x, 1.5f, EPS);
    EXPECT_NEAR(f, 0.5f, EPS);
    Play(0.75);
    EXPECT_EQ(X(g), 1.f);  // in the interval
    EXPECT_EQ(f, 1.f);
    // Now at 2.0 s, halfway through the relative move: it began at 1, where the first move ended,
    // and has gone 1 of its 2.
    Play(0.75);
    EXPECT_NEAR(X(g), 2.f, EPS);
    Play(0.5);
    EXPECT_EQ(X(g), 3.f);
    EXPECT_FALSE(seq.IsActive());
    // At 2.5 s the last part and the sequence end in the same frame, and the part's callback must
    // come first.
    const std::vector<Event> expected{
        {"inserted", 0.75}, {"A", 1.0}, {"interval over", 1.5}, {"C", 2.5}, {"sequence", 2.5}};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, SequenceCrossedInOneFrameKeepsOrderAndChainedStarts) {
    // Raised so that the 10 s step below reaches the tweens whole and crosses the 2.5 s sequence
    // in one frame.
    world.engine().time().SetMaximumDeltaTime(100);
    auto* g = Make("seq");
    float f = 0;
    std::vector<Event> log;
    BuildSequence(tweens(), g, f, log, now);
    world.Step(10);
    // Gives 3 only if the first move is brought to its end before the relative one reads its
    // start. Read too early, the start would be 0 and the end 2.
    EXPECT_EQ(X(g), 3.f);
    EXPECT_EQ(g->transform().LocalScale().x, 2.f);
    EXPECT_EQ(f, 1.f);
    // Only the order is compared: `now` is not advanced here, so the events share one time.
    std::vector<std::string> order;
    for (auto& e : log) order.push_back(e.what);
    EXPECT_EQ(order, (std::vector<std::string>{"inserted", "A", "interval over", "C", "sequence"}));
}

TEST_F(TweenTest, NestedSequenceLoopsRestartOrYoyo) {
    struct Case {
        LoopType type;
        float xMidSecondLoop;  // 1.25 s in
        float xEnd;
        int callbacks;  // fired playing forwards only
    };
    // At 1.25 s the second loop is a quarter through, which gives 0.25 when restarted and 0.75 on
    // the way back. The callback sits at the end of a loop and is passed forwards twice with
    // Restart but once with Yoyo, whose second loop runs backwards.
    const Case cases[] = {{LoopType::Restart, 0.25f, 1.f, 2}, {LoopType::Yoyo, 0.75f, 0.f, 1}};
    for (const Case& c : cases) {
        auto* g = Make("nested");
        int calls = 0;
        int completed = 0;
        TweenHandle inner = tweens().Sequence().Append(
            tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear));
        TweenHandle outer = tweens()
                                .Sequence()
                                .Append(inner)
                                .AppendCallback([&] { ++calls; })
                                .SetLoops(2, c.type)
                                .OnComplete([&] { ++completed; });
        Play(1.25);
        EXPECT_NEAR(X(g), c.xMidSecondLoop, EPS) << static_cast<int>(c.type);
        // Reaches 2.25 s, past the end of the second loop at 2 s, so both handles must have ended.
        Play(1.0);
        EXPECT_NEAR(X(g), c.xEnd, EPS);
        EXPECT_EQ(calls, c.callbacks);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(outer.IsActive());
        EXPECT_FALSE(inner.IsActive());
        world.world().DestroyImmediate(g);
    }
}

TEST_F(TweenTest, PauseHoldsAndPlayResumesTweensAndSequences) {
    auto* g = Make("walker");
    auto* h2 = Make("other");
    TweenHandle walk = tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    TweenHandle part = tweens().MoveLocal(h2->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    // From here on the part follows its sequence: pausing the sequence stops it, and its own
    // handle reports that it is not playing.
    TweenHandle seq = tweens().Sequence().Append(part);
    Play(0.5);
    walk.Pause();
    seq.Pause();
    EXPECT_TRUE(walk.IsActive());
    EXPECT_FALSE(walk.IsPlaying());
    EXPECT_FALSE(part.IsPlaying());  // held by its sequence
    // A full second passes while both are held. Neither may move, nor catch up on that time after
    // Play.
    Play(1.0);
    EXPECT_NEAR(X(g), 0.5f, EPS);
    EXPECT_NEAR(X(h2), 0.5f, EPS);
    walk.Play();
    seq.Play();
    Play(0.25);
    EXPECT_NEAR(X(g), 0.75f, EPS);
    EXPECT_NEAR(X(h2), 0.75f, EPS);
    // Returns how many tweens it paused. Just the walk is bound to `g`, so the sequence on the
    // other object keeps running.
    EXPECT_EQ(tweens().PauseTarget(g), 1);
    Play(0.25);
    EXPECT_NEAR(X(g), 0.75f, EPS);
    EXPECT_EQ(tweens().PlayTarget(g), 1);
    Play(0.25);
    EXPECT_EQ(X(g), 1.f);
}

TEST_F(TweenTest, KillAndCompleteEndOnceWithOrWithoutTheEnd) {
    enum class How {
        Kill,
        KillComplete,
        CompleteEndlessYoyo,
        CompleteFromOnUpdate,
        CompleteSequence
    };
    struct Case {
        How how;
        double playFor;  // before the control
        float x;         // after it
        int completed;   // OnComplete calls, also after more frames and a second Complete
    };
    // Kill leaves the object where it is, at 0.25, and skips OnComplete; Kill(true) jumps to the
    // end and calls it. The endless yoyo has no last loop, so completing it finishes the current
    // one: at 1.25 s it is on its way back, which ends at 0.
    const Case cases[] = {
        {How::Kill, 0.25, 0.25f, 0},
        {How::KillComplete, 0.25, 1.f, 1},
        {How::CompleteEndlessYoyo, 1.25, 0.f, 1},  // the way back ends at the start
        {How::CompleteFromOnUpdate, 0.25, 1.f, 1},
        {How::CompleteSequence, 0.25, 3.f, 1}};
    for (const Case& c : cases) {
        auto* g = Make("killed");
        int completed = 0;
        int lateCallbacks = 0;
        TweenHandle h = tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
        switch (c.how) {
            case How::CompleteEndlessYoyo:
                h.SetLoops(-1, LoopType::Yoyo);
                break;
            case How::CompleteFromOnUpdate:
                // Captures the handle by value and completes the tween from inside its own update,
                // so it has ended within the first frame, before the controls below.
                h.OnUpdate([h] { h.Complete(); });
                break;
            case How::CompleteSequence:
                // `h` now names the sequence and the former tween is its first part, so the
                // OnComplete and Kill that follow act on the sequence.
                h = tweens()
                        .Sequence()
                        .Append(h)
                        .AppendCallback([&] { ++lateCallbacks; })
                        .Append(tweens().MoveLocal(g->transform(), {3, 0, 0}, 1.f));
                break;
            default:
                break;
        }
        h.OnComplete([&] { ++completed; });
        Play(c.playFor);
        if (c.how != How::CompleteFromOnUpdate) {
            if (c.how == How::Kill) {
                h.Kill();
            } else {
                // For the sequence this brings the remaining parts to their ends as well: x goes
                // to 3 and the callback between the two moves still runs, once.
                h.Kill(true);
            }
        }
        EXPECT_NEAR(X(g), c.x, EPS) << static_cast<int>(c.how);
        EXPECT_FALSE(h.IsActive());
        // The tween is over, so this must do nothing. The unchanged completion count is the proof.
        h.Complete();
        Play(1.0);
        EXPECT_NEAR(X(g), c.x, EPS);
        EXPECT_EQ(completed, c.completed) << static_cast<int>(c.how);
        EXPECT_EQ(lateCallbacks, c.how == How::CompleteSequence ? 1 : 0);
        world.world().DestroyImmediate(g);
    }
}

TEST_F(TweenTest, KillTargetStopsOnlyThatObjectsTweens) {
    auto* a = Make("a");
    auto* b = Make("b");
    int completed = 0;
    tweens().MoveLocal(a->transform(), {1, 0, 0}, 1.f).OnComplete([&] { ++completed; });
    tweens().Scale(a->transform(), 2.f, 1.f).OnComplete([&] { ++completed; });
    float f = 0;
    // A value tween has no object of its own; SetTarget binds it to `a`, which makes it the third
    // one KillTarget finds.
    tweens().To([&] { return f; }, [&](float x) { f = x; }, 1.f, 1.f).SetTarget(a);
    TweenHandle other = tweens().MoveLocal(b->transform(), {1, 0, 0}, 1.f);
    Play(0.25);
    EXPECT_EQ(tweens().KillTarget(a, true), 3);
    EXPECT_EQ(a->transform().LocalPosition().x, 1.f);
    EXPECT_EQ(a->transform().LocalScale().x, 2.f);
    EXPECT_EQ(f, 1.f);
    // Two, not three: the value tween has no OnComplete.
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(other.IsPlaying());
    EXPECT_EQ(tweens().KillTarget(a), 0);
    // A null target matches nothing, not even tweens without a target.
    EXPECT_EQ(tweens().KillTarget(nullptr), 0);
    EXPECT_EQ(tweens().ActiveCount(), 1u);
}

// Completing runs callbacks in the middle of KillTarget: what they make is spared,
// and what they bind to the target or away from it counts as bound when reached.
TEST_F(TweenTest, KillTargetFollowsTargetsChangedByItsOwnCallbacks) {
    auto* a = Make("a");
    auto* b = Make("b");
    float f = 0;
    TweenHandle made;
    TweenHandle first = tweens().MoveLocal(a->transform(), {1, 0, 0}, 1.f);
    TweenHandle leaves = tweens().Scale(a->transform(), 2.f, 1.f);
    TweenHandle joins =
        tweens().To([&] { return f; }, [&](float x) { f = x; }, 1.f, 1.f).SetTarget(b);
    TweenHandle stays = tweens().MoveLocal(b->transform(), {1, 0, 0}, 1.f);
    // Set after the four handles exist. While `first` is being completed, it rebinds itself, makes
    // a new tween on `a`, takes `leaves` off `a` and puts `joins` on it, before the kill has
    // reached those two.
    first.OnComplete([&] {
        first.SetTarget(b);
        made = tweens().MoveLocal(a->transform(), {2, 0, 0}, 1.f);
        leaves.SetTarget(b);
        joins.SetTarget(a);
    });
    Play(0.25);
    // `first` was reached while bound to `a`, so rebinding it does not undo its count. `joins` is
    // on `a` by the time it is reached and is completed too, which sets f to 1. `leaves` is gone
    // from `a`, and `made` is too new to be taken.
    EXPECT_EQ(tweens().KillTarget(a, true), 2);  // first and joins
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(joins.IsActive());
    EXPECT_EQ(f, 1.f);
    EXPECT_TRUE(leaves.IsActive());
    EXPECT_TRUE(made.IsActive());
    // `first` was also bound to `b`, but it has ended and no longer counts.
    EXPECT_EQ(tweens().PauseTarget(b), 2);  // leaves and stays
    EXPECT_FALSE(stays.IsPlaying());
    EXPECT_EQ(tweens().PlayTarget(b), 2);
    EXPECT_TRUE(leaves.IsPlaying());
    // A later call does take `made`: it was spared only by the call during which it was created.
    EXPECT_EQ(tweens().KillTarget(a), 1);  // made
    EXPECT_EQ(tweens().KillTarget(b), 2);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

// Hundreds of objects with tweens at once, ended in an order unlike the one they
// were made in, and new ones after: each object's tweens stay its own.
TEST_F(TweenTest, KillTargetKeepsEachOfManyObjectsApart) {
    constexpr int N = 300;
    std::vector<engine::GameObject*> objects;
    // The second round runs on slots freed by the first, so links left over from old tweens would
    // mix up the counts.
    for (int round = 0; round < 2; ++round) {
        objects.clear();
        for (int i = 0; i < N; ++i) {
            objects.push_back(Make("o"));
            tweens().MoveLocal(objects.back()->transform(), {1, 0, 0}, 1.f);
        }
        // A loop of its own, so the two tweens of one object are made 300 apart and not side by
        // side.
        for (int i = 0; i < N; ++i)
            tweens().Scale(objects[static_cast<std::size_t>(i)]->transform(), 2.f, 1.f);
        Play(0.25);
        // Goes down from 299 in threes to 2, killing the tweens of 100 objects in the reverse of
        // the order they were made.
        for (int i = N - 1; i >= 0; i -= 3)
            EXPECT_EQ(tweens().KillTarget(objects[static_cast<std::size_t>(i)]), 2);
        Play(0.25);  // the killed ones are freed
        for (int i = 0; i < N; ++i) {
            // Repeats the choice made by the kill loop: 299, 296 and so on have none left, the
            // others both. The survivors are only 0.5 s into their 1 s, so none has ended by
            // itself.
            const int expected = (N - 1 - i) % 3 == 0 ? 0 : 2;
            EXPECT_EQ(tweens().PauseTarget(objects[static_cast<std::size_t>(i)]), expected) << i;
            // Paused just above, and still counted and killed.
            EXPECT_EQ(tweens().KillTarget(objects[static_cast<std::size_t>(i)]), expected) << i;
        }
        EXPECT_EQ(tweens().ActiveCount(), 0u);
        Play(0.25);
        for (auto* o : objects) world.world().DestroyImmediate(o);
    }
}

// Makes a move from its Update in the first frame it runs.
class MovesOnFirstUpdate : public engine::Component {
public:
    void Update() override {
        // The flag is set before the move is made, so later frames make no second one.
        if (made) return;
        made = true;
        engine::Engine::Get().tweens().MoveLocal(transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    }
    bool made = false;
};

TEST_F(TweenTest, TweenMadeDuringAFrameFirstPlaysInTheNext) {
    auto* probe = Make("screen")->AddComponent<AlphaProbe>();
    probe->alpha = 0;
    // A cover-then-uncover fade: the second fade is made when the first completes.
    tweens().Fade(*probe, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        tweens().Fade(*probe, 0.f, 0.5f).SetEase(Ease::Linear);
    });
    auto* g = Make("maker");
    g->AddComponent<MovesOnFirstUpdate>();
    // Two frames. The first fade completes in the second one, where the next fade is made but does
    // not play yet, so alpha is still 1. The maker's move is made in the first frame and moves in
    // the second, which leaves x at 0.25 rather than 0.5.
    Play(0.5);
    EXPECT_EQ(probe->alpha, 1.f);
    EXPECT_NEAR(X(g), 0.25f, EPS);  // made in the first frame, moved from the second on
    Play(0.25);
    EXPECT_NEAR(probe->alpha, 0.5f, EPS);
    Play(0.25);
    EXPECT_EQ(probe->alpha, 0.f);
}

TEST_F(TweenTest, StaleHandleStaysInactiveWhenItsSlotIsReused) {
    auto* g = Make("g");
    TweenHandle old = tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f);
    old.Kill();
    EXPECT_FALSE(old.IsActive());
    Play(0.25);  // the slot goes back to the pool
    // Taken after the old slot came back; an unchanged size after the next tween shows that the
    // slot was reused and no new one added.
    const std::size_t pool = tweens().PoolSize();
    TweenHandle fresh = tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f);
    EXPECT_EQ(tweens().PoolSize(), pool);
    EXPECT_NE(old, fresh);
    // These calls reach a slot that now holds another tween. The old handle must not match it, or
    // `fresh` would be killed or paused here.
    old.Kill();
    old.Pause();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
}

// The pool keeps its size over rounds of tweens that end in any way: each slot
// goes back once its tween ended, whether it ended inside or outside a frame.
TEST_F(TweenTest, EveryWayOfEndingGivesTheSlotBack) {
    enum class End {
        Finish,
        Kill,
        KillComplete,
        KillTarget,
        KillAll,
        DestroyTarget,
        Throw,
        FinishSequence,
        KillSequence
    };
    const End ends[] = {End::Finish,     End::Kill,           End::KillComplete,
                        End::KillTarget, End::KillAll,        End::DestroyTarget,
                        End::Throw,      End::FinishSequence, End::KillSequence};
    for (const End end : ends) {
        std::size_t pool = 0;
        for (int round = 0; round < 3; ++round) {
            auto* g = Make("g");
            TweenHandle h;
            // The parts differ in length, so after the first 0.25 s one has ended and the other is
            // halfway when the sequence is killed.
            if (end == End::FinishSequence || end == End::KillSequence) {
                h = tweens()
                        .Sequence()
                        .Append(tweens().MoveLocal(g->transform(), {1, 0, 0}, 0.25f))
                        .Join(tweens().Scale(g->transform(), 2.f, 0.5f));
            } else if (end == End::Throw) {
                // The setter throws in the first frame that plays the tween, which ends it there.
                h = tweens().To([] { return 0.f; }, [](float) { throw std::runtime_error("no"); },
                                1.f, 1.f);
            } else {
                h = tweens().MoveLocal(g->transform(), {1, 0, 0}, 0.5f);
            }
            Play(0.25);
            switch (end) {
                case End::Kill:
                    h.Kill();
                    break;
                case End::KillComplete:
                case End::KillSequence:
                    // One call serves both cases: completing for the single tween, not completing
                    // for the sequence.
                    h.Kill(end == End::KillComplete);
                    break;
                case End::KillTarget:
                    EXPECT_EQ(tweens().KillTarget(g), 1);
                    break;
                case End::KillAll:
                    EXPECT_EQ(tweens().KillAll(), 1);
                    break;
                case End::DestroyTarget:
                    // The object dies at the end of the next frame, so it is the Play below that
                    // ends the tween and gives the slot back.
                    world.world().Destroy(g);
                    break;
                default:
                    break;
            }
            Play(0.5);
            EXPECT_FALSE(h.IsActive()) << static_cast<int>(end);
            EXPECT_EQ(tweens().ActiveCount(), 0u) << static_cast<int>(end);
            // The first round may enlarge the pool, so its size is taken after that round; the
            // next two must manage with the same number of slots.
            if (round == 0) pool = tweens().PoolSize();
            EXPECT_EQ(tweens().PoolSize(), pool) << static_cast<int>(end) << " round " << round;
            if (end != End::DestroyTarget) world.world().DestroyImmediate(g);
        }
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeStands) {
    auto* scaled = Make("scaled");
    auto* unscaled = Make("unscaled");
    tweens().MoveLocal(scaled->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    // SetUpdate(true) puts the tween on unscaled time, so it covers half its way while the time
    // scale is 0.
    tweens().MoveLocal(unscaled->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetUpdate(true);
    world.engine().time().SetTimeScale(0);
    Play(0.5);
    EXPECT_EQ(X(scaled), 0.f);
    EXPECT_NEAR(X(unscaled), 0.5f, EPS);
    // At half speed, 0.5 s of play moves the scaled object 0.25, while the other finishes its full
    // second.
    world.engine().time().SetTimeScale(0.5f);
    Play(0.5);
    EXPECT_NEAR(X(scaled), 0.25f, EPS);
    EXPECT_NEAR(X(unscaled), 1.f, EPS);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensQuietly) {
    auto* mover = Make("mover");
    auto* probeObj = Make("probe");
    auto* probe = probeObj->AddComponent<AlphaProbe>();
    auto* owner = Make("owner")->AddComponent<AlphaProbe>();
    auto* survivor = Make("survivor");
    int calls = 0;
    float f = 0;
    TweenHandle move =
        tweens().MoveLocal(mover->transform(), {1, 0, 0}, 1.f).OnComplete([&] { ++calls; });
    move.OnUpdate([&] { ++calls; });
    TweenHandle fade = tweens().Fade(*probe, 0.f, 1.f).OnComplete([&] { ++calls; });
    // Bound to a component instead of a game object; the death of the component's object must end
    // the tween all the same.
    TweenHandle value =
        tweens().To([&] { return f; }, [&](float x) { f = x; }, 1.f, 1.f).SetTarget(owner);
    int seqDone = 0;
    TweenHandle seq =
        tweens()
            .Sequence()
            .Append(tweens().MoveLocal(Make("part")->transform(), {1, 0, 0}, 0.5f))
            .Join(tweens().MoveLocal(survivor->transform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear))
            .OnComplete([&] { ++seqDone; });
    Play(0.25);
    // Taken after one frame, before anything is destroyed, so the checks below count just what
    // happens from then on.
    const int callsBefore = calls;
    const float fBefore = f;
    world.world().Destroy(mover);
    world.world().Destroy(probeObj);
    world.world().Destroy(owner->gameObject().Root());
    world.world().Destroy(world.world().Find("part"));
    // Destroy waits for the end of the frame, so the tweens play once more: OnUpdate adds one call
    // and `f` takes one more step. After that no callback may come, OnComplete included.
    Play(0.25);  // destroyed at the end of this frame
    Play(1.0);
    EXPECT_EQ(calls,
              callsBefore + 1);  // the last OnUpdate ran in the frame before the objects died
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(value.IsActive());
    // The one further frame moved `f`, then it stopped short of its end value, so the tween was
    // dropped and not completed.
    EXPECT_GT(f, fBefore);
    EXPECT_LT(f, 1.f);
    EXPECT_EQ(X(survivor), 1.f);  // the sequence plays on without its dead part
    EXPECT_EQ(seqDone, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

std::vector<Vec3> ShakePath(TestWorld& world, float& maxX, float& maxY) {
    // The fixture is not used here, so the clock's first frame, which has no length, is run by
    // hand.
    world.Frame();
    auto* cam = world.world().CreateGameObject("camera");
    cam->transform().SetLocalPosition({3, 4, -10});
    world.engine().tweens().Shake(cam->transform(), 0.5f,
                                  {.strength = {0.1f, 0.1f, 0}, .vibrato = 20, .randomness = 40});
    std::vector<Vec3> path;
    maxX = maxY = 0;
    // 40 frames last about 0.67 s, longer than the 0.5 s shake, so the end of the path shows where
    // the camera comes to rest.
    for (int i = 0; i < 40; ++i) {
        world.Step(1.0 / 60.0);
        const Vec3 p = cam->transform().LocalPosition();
        path.push_back(p);
        // The largest distance from the start on each axis, to be held against the strength of
        // 0.1.
        maxX = std::max(maxX, std::abs(p.x - 3));
        maxY = std::max(maxY, std::abs(p.y - 4));
    }
    return path;
}

TEST(TweenShakeTest, ShakeStaysWithinStrengthAndEndsWhereItStarted) {
    std::vector<Vec3> first;
    float maxX = 0, maxY = 0;
    {
        // The inner block ends the first world before the second is made.
        TestWorld world;
        first = ShakePath(world, maxX, maxY);
    }
    EXPECT_EQ(first.back(), Vec3(3, 4, -10));
    // Guards against a shake that does nothing, which would meet the limits and the resting place
    // too.
    EXPECT_GT(maxX + maxY, 0.05f);
    EXPECT_LE(maxX, 0.1f + EPS);
    EXPECT_LE(maxY, 0.1f + EPS);
    for (const Vec3& p : first) EXPECT_EQ(p.z, -10.f);
    TestWorld again;  // the same seed shakes the same way
    EXPECT_EQ(ShakePath(again, maxX, maxY), first);
}

TEST_F(TweenTest, MisusedSequencesAndPartsWarnAndChangeNothing) {
    auto* g = Make("g");
    TweenHandle played = tweens().MoveLocal(g->transform(), {1, 0, 0}, 1.f);
    Play(0.25);
    // `played` has had a frame, so it is refused. The sequence stays empty, with a length of 0.
    TweenHandle seq = tweens().Sequence().Append(played);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "the part has already played"));
    EXPECT_EQ(seq.Duration(), 0.f);

    TweenHandle part = tweens().MoveLocal(g->transform(), {2, 0, 0}, 1.f);
    seq.Append(part);
    tweens().Sequence().Append(part);  // already belongs to seq
    // Only the first Append of `part` counts. Adding it to a second sequence, or the sequence to
    // itself, changes nothing, so the length is its 1 s.
    seq.Append(seq);
    EXPECT_NEAR(seq.Duration(), 1.f, EPS);
    // A part cannot be controlled by itself: neither the kill nor the delay takes effect, and the
    // warning points to the sequence.
    part.Kill();
    part.SetDelay(1.f);
    EXPECT_TRUE(part.IsActive());
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "control the sequence"));
    Play(0.25);
    // After its first frame a sequence takes no more parts, so its length stays 1 s and does not
    // become 6.
    seq.AppendInterval(5.f);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "the sequence has already started"));
    EXPECT_NEAR(seq.Duration(), 1.f, EPS);
    played.SetDelay(2.f);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "SetDelay ignored"));
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenStillEnds) {
    auto* g = Make("g");
    int after = 0;
    // OnComplete throws after the end value is set, so x is 1 and the handle inactive in spite of
    // the exception.
    TweenHandle h = tweens().MoveLocal(g->transform(), {1, 0, 0}, 0.5f).OnComplete([] {
        throw std::runtime_error("boom");
    });
    // Runs in the same frames as the two that throw, to show that an exception in one tween does
    // not keep another from finishing.
    TweenHandle next =
        tweens().MoveLocal(Make("n")->transform(), {1, 0, 0}, 1.f).OnComplete([&] { ++after; });
    float f = 0;
    TweenHandle bad = tweens().To([&] { return f; },
                                  [](float) { throw std::runtime_error("bad setter"); }, 1.f, 1.f);
    Play(1.0);
    EXPECT_TRUE(world.Logged(engine::LogType::Exception, "boom"));
    EXPECT_TRUE(world.Logged(engine::LogType::Exception, "bad setter"));
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(X(g), 1.f);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(next.IsActive());
}

}  // namespace

// ---- walks ------------------------------------------------------------------

// Runs `make` in its first Update, as a building sends a troop from its own.
class MakesOnFirstUpdate : public engine::Component {
public:
    void Update() override {
        if (!make) return;
        // Moved out and cleared before the call, so it runs once even if the call itself leads
        // back here. The explicit nullptr is needed because a moved-from std::function need not be
        // empty.
        auto once = std::move(make);
        make = nullptr;
        once();
    }
    std::function<void()> make;
};

// A walk and a linear Move side by side under the same parent, frame by frame:
// the same bits at every frame, through odd frame lengths, stopped time, pauses and
// a start made inside a frame, and both end on the same frame.
TEST_F(TweenTest, WalkPlaysExactlyAsALinearMove) {
    struct Case {
        const char* name;
        Vec3 parentAt;
        float parentScale, parentRotation;
        Vec3 start, to;
        float duration;
        bool madeInAFrame;
        int pauseAt, playAt;              // frames; -1 for never
        bool movedBeforeItPlays = false;  // each starts from where it is when it first plays
    };
    // The rows vary the parent, the start made inside a frame, a pause from frame 5 to 12, a
    // duration of zero, a way of no length, and a move between creation and first play. A frame
    // number of -1 is never met, since frames count from 0.
    const Case cases[] = {
        {"plain", {}, 1, 0, {0.1f, -3.7f, 0}, {5.3f, 2.9f, 0}, 2.5f, false, -1, -1},
        {"moved parent",
         {-7.5f, 31.f, 0},
         1,
         0,
         {0.3f, 0.7f, 0},
         {-4.1f, 9.9f, 0},
         1.3f,
         false,
         -1,
         -1},
        {"scaled, turned parent", {2, 1, 0}, 1.7f, 33, {1, 1, 0}, {-2, 3, 0}, 0.9f, false, -1, -1},
        {"made in a frame", {}, 1, 0, {-0.2f, 0, 0}, {8, -6, 0}, 1.1f, true, -1, -1},
        {"paused and played", {}, 1, 0, {0, 0, 0}, {3, 4, 0}, 1.f, false, 5, 12},
        {"no length", {}, 1, 0, {1, 2, 0}, {3, 4, 0}, 0.f, false, -1, -1},
        {"already there", {}, 1, 0, {3, 4, 0}, {3, 4, 0}, 0.4f, false, -1, -1},
        {"moved before it plays", {1, 1, 0}, 1, 0, {0, 0, 0}, {2, 2, 0}, 0.8f, false, -1, -1, true},
    };
    // Frame lengths that do not add up evenly, with time standing still in between.
    const double steps[] = {1.0 / 60.0, 0.021, 1.0 / 30.0, 0.0137, 1.0 / 60.0, 0.05};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = Make("parent", c.parentAt);
        parent->transform().SetLocalScale({c.parentScale, c.parentScale, 1});
        parent->transform().SetLocalRotation(c.parentRotation);
        auto* moved = world.world().CreateGameObject("moved", parent);
        auto* walked = world.world().CreateGameObject("walked", parent);
        moved->transform().SetPosition(c.start);
        walked->transform().SetPosition(c.start);
        TweenHandle move;
        engine::WalkHandle walk;
        // Makes both in the same place and moment, either right here or from the parent's first
        // Update, so neither gains a frame on the other.
        auto make = [&] {
            move = tweens().Move(moved->transform(), c.to, c.duration).SetEase(Ease::Linear);
            walk = tweens().Walk(walked->transform(), c.to, c.duration);
        };
        if (c.madeInAFrame) {
            parent->AddComponent<MakesOnFirstUpdate>()->make = make;
        } else {
            make();
        }
        if (c.movedBeforeItPlays) {
            moved->transform().SetPosition({-1, 5, 0});
            walked->transform().SetPosition({-1, 5, 0});
        }
        int endedMove = -1, endedWalk = -1;
        // 200 frames come to over 4 s of game time even with the stopped frames, enough for the
        // longest case of 2.5 s.
        for (int frame = 0; frame < 200; ++frame) {
            if (frame == c.pauseAt) {
                move.Pause();
                walk.Pause();
                EXPECT_FALSE(walk.IsPlaying());
            }
            if (frame == c.playAt) {
                move.Play();
                walk.Play();
            }
            // Every seventh frame has no game time. The step lengths repeat every six, so over 42
            // frames each length meets a stopped frame.
            world.engine().time().SetTimeScale(frame % 7 == 3 ? 0.f : 1.f);
            world.Step(steps[frame % 6]);
            const Vec3 a = moved->transform().Position(), b = walked->transform().Position();
            // Compared without a tolerance: the walk must reach the same floats as the move, so
            // rounding in a different order would fail here.
            ASSERT_EQ(a.x, b.x) << "frame " << frame;
            ASSERT_EQ(a.y, b.y) << "frame " << frame;
            ASSERT_EQ(a.z, b.z) << "frame " << frame;
            if (endedMove < 0 && !move.IsActive()) endedMove = frame;
            if (endedWalk < 0 && !walk.IsActive()) endedWalk = frame;
        }
        world.engine().time().SetTimeScale(1);
        EXPECT_EQ(endedWalk, endedMove);
        // Both stay at -1 if neither ends, which the equality above would let through.
        EXPECT_GE(endedWalk, 0);
        // Two objects that both stood still would agree at every frame, so the walk must also have
        // left its start, except where the start is the goal.
        if (c.start.x != c.to.x) {
            EXPECT_NE(walked->transform().Position().x, c.start.x) << "the walk never moved";
        }
        world.world().DestroyImmediate(parent);
    }
    EXPECT_EQ(tweens().ActiveWalkCount(), 0u);
}

// Every way a walk ends leaves its handle inactive for good, even once its slot is
// taken again, and nothing touches the object afterwards.
TEST_F(TweenTest, WalkEndsByKillKillAllOrItsObjectDying) {
    enum class End { Kill, KillAll, Destroy };
    for (const End end : {End::Kill, End::KillAll, End::Destroy}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto* g = Make("troop", {0, 0, 0});
        engine::WalkHandle walk = tweens().Walk(g->transform(), {10, 0, 0}, 1.f);
        // One frame, so the walk is under way when it is ended.
        Play(0.25);
        const float x = X(g);
        EXPECT_GT(x, 0.f);
        EXPECT_TRUE(walk.IsPlaying());
        switch (end) {
            case End::Kill:
                walk.Kill();
                break;
            case End::KillAll:
                // KillAll counts and ends walks as well as tweens.
                EXPECT_EQ(tweens().KillAll(), 1);
                break;
            case End::Destroy:
                world.world().Destroy(g);
                break;
        }
        // Lets a destroyed object die at the end of its frame, and gives a killed walk time to
        // move if it were still running.
        Play(0.5);
        EXPECT_FALSE(walk.IsActive());
        // A destroyed object has no position left to read.
        if (end != End::Destroy) {
            EXPECT_EQ(X(g), x) << "a stopped walk stays where it stopped";
            world.world().DestroyImmediate(g);
        }
        EXPECT_EQ(tweens().ActiveWalkCount(), 0u);
        // The slot is reused; the old handle names nothing and controls nothing.
        auto* other = Make("other");
        engine::WalkHandle fresh = tweens().Walk(other->transform(), {1, 0, 0}, 1.f);
        EXPECT_NE(fresh, walk);
        walk.Pause();
        walk.Kill();
        EXPECT_FALSE(walk.IsActive());
        EXPECT_TRUE(fresh.IsPlaying());
        // Had the stale Pause or Kill reached the new walk, it would not be halfway here.
        Play(0.5);
        EXPECT_NEAR(X(other), 0.5f, EPS);
        // The new walk is still running, so it ends by its object dying; the frame after this
        // clears it before the next round counts walks.
        world.world().DestroyImmediate(other);
        Play(0.25);
    }
    EXPECT_EQ(tweens().ActiveWalkCount(), 0u);
}
