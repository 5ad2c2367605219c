// The small motions and the label count.
#include "widgets/SmallMotions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/UI.h"
#include "engine/UIControls.h"

namespace {

using engine::GameObject;

TEST(SmallMotionsTest, TheCircleMoverGoesRoundItsOriginAndStartsAgainAt360) {
    TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("Mover");
    auto* m = go->AddComponent<CircleMover>();
    EXPECT_FLOAT_EQ(m->radius, 200);
    EXPECT_FLOAT_EQ(m->rotateSpeed, 1);
    m->origin = {10, 20, 0};
    m->radius = 5;
    m->rotateSpeed = 90;  // a quarter of the way to 360 a second
    tw.Frame();           // the engine's first frame has no time
    // Set after the first frame, so that the count starts from a known value whatever that frame
    // did to the angle.
    m->angle = 0;
    // Each step adds 90 * 0.25 = 22.5 to the angle, so two of them bring it to 45.
    tw.Step(0.25);
    tw.Step(0.25);
    const engine::Vec3 p = go->transform().LocalPosition();
    EXPECT_NEAR(p.x, 10 + 5 * std::cos(45.f), 1e-4);
    EXPECT_NEAR(p.y, 20 + 5 * std::sin(45.f), 1e-4);
    // With the two steps before, these make 16 * 22.5 = 360. The angle goes back to 0 in the step
    // that reaches 360, and the next one gives 22.5 again. All these values are exact in a float,
    // so no tolerance is needed.
    for (int i = 0; i < 14; ++i) tw.Step(0.25);
    EXPECT_FLOAT_EQ(m->angle, 0) << "360 reached: from 0 again";
    tw.Step(0.25);
    EXPECT_FLOAT_EQ(m->angle, 22.5f);
}

TEST(SmallMotionsTest, TheBreathSwingsBetweenNineAndThirteenTenthsAFrameAtATime) {
    TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("Breath");
    auto* b = go->AddComponent<ObjectScaleBreath>();
    EXPECT_FLOAT_EQ(b->Scale(), 1);
    // The scale rises first, turns at 1.3 and again at 0.9, and changes by 0.1 each frame. The
    // list runs past both turns to catch a limit that is overshot or held for a frame.
    const float want[] = {1.1f, 1.2f, 1.3f, 1.2f, 1.1f, 1.f, 0.9f, 1.f, 1.1f};
    for (float w : want) {
        tw.Step();
        EXPECT_FLOAT_EQ(go->transform().LocalScale().x, w);
    }
}

TEST(SmallMotionsTest, TheAnimatorStartsWithinItsRandomWait) {
    TestWorld tw;
    // Inactive until the range and the animator are set, since the starter switches the animator
    // off and begins its wait once the object is active.
    GameObject* go = tw.world().CreateGameObject("Starter", nullptr, false);
    auto* animator = go->AddComponent<engine::Animator>();
    auto* starter = go->AddComponent<AnimatorRandomStarter>();
    starter->animator = animator;
    starter->randomRange = {0.5f, 1.f};
    go->SetActive(true);
    EXPECT_FALSE(animator->enabled());
    // 0.45 s lies before the shortest wait, and the 1.05 s reached below lies past the longest.
    // The test therefore holds for every value drawn from the range and needs no fixed seed.
    tw.RunFor(0.45);
    EXPECT_FALSE(animator->enabled()) << "not before the range";
    tw.RunFor(0.6);
    EXPECT_TRUE(animator->enabled());
}

TEST(SmallMotionsTest, ALabelCountsUpInTwentiethsOfASecond) {
    // A count takes duration / 0.05 steps. From 0 to 4 in 0.2 s is four steps of 1, from 0 to 2
    // would be steps of 0.5 and is raised to 1, so the goal is reached after two and the text then
    // stays. The decimal count takes two steps of 0.5 in 0.1 s.
    const struct {
        const char* what;
        bool whole;
        float from, to, duration;
        std::vector<std::string> shown;  // after each twentieth of a second
    } cases[] = {
        {"one a step", true, 0, 4, 0.2f, {"1", "2", "3", "4"}},
        {"a step of at least 1", true, 0, 2, 0.2f, {"1", "2", "2", "2"}},
        {"counts down at once", true, 5, 3, 1.f, {"3"}},
        {"two decimals", false, 0, 1, 0.1f, {"0.50", "1.00", "1.00"}},
    };
    for (const auto& c : cases) {
        // Each case gets a world of its own, so no count left running by another case can write to
        // this label or raise done.
        TestWorld tw;
        tw.Frame();  // the engine's first frame has no time
        GameObject* go = engine::CreateUIObject(tw.world(), "Label", nullptr);
        auto* label = go->AddComponent<engine::Text>();
        int done = 0;
        // The argument types choose the overload: 64-bit integers are shown whole, floats with two
        // decimals.
        if (c.whole)
            TextNumberAnimHelper::PlayNumberChangeAnim(*label, static_cast<std::int64_t>(c.from),
                                                       static_cast<std::int64_t>(c.to), c.duration,
                                                       [&] { ++done; });
        else
            TextNumberAnimHelper::PlayNumberChangeAnim(*label, c.from, c.to, c.duration,
                                                       [&] { ++done; });
        std::vector<std::string> shown;
        // A count downwards shows its goal within the call itself, so its first text is read
        // before any time has passed.
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            // A frame a hair past each step's end.
            if (i > 0 || c.from <= c.to) tw.Step(0.051);
            shown.push_back(label->text);
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        // Half a second more shows that the callback came exactly once and that nothing writes to
        // the label after the goal.
        tw.RunFor(0.5);
        EXPECT_EQ(done, 1) << c.what;
        EXPECT_EQ(label->text, c.shown.back()) << c.what;
    }
}

TEST(SmallMotionsTest, TheFloaterPlaysItsCurveForwardsAndBack) {
    // CurveAt needs only the curve, so this floater stands alone without a world or an object.
    ObjectFloater f;
    f.Curve = {{0, 0}, {1, 2}, {2, 0}};
    const struct {
        float t, value;
    } cases[] = {{0, 0},    {0.5f, 1}, {1, 2},    {1.5f, 1}, {2, 0},
                 {2.5f, 1}, {3, 2},    {4.5f, 1}, {-0.5f, 1}};
    // Past the last key the time runs backwards, then forwards again, so with keys from 0 to 2 it
    // repeats every 4: 2.5 reads the curve at 1.5 and 4.5 at 0.5. A time before 0 is mirrored too,
    // -0.5 being read at 0.5.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(f.CurveAt(c.t), c.value) << "at " << c.t;
    // The first curve is symmetrical and would give the same values if it simply started over.
    // This one tells the two apart: 1.25 is read at 0.75 on the way back, where a restart would
    // read 0.25.
    f.Curve = {{0, 0}, {1, 1}};
    EXPECT_FLOAT_EQ(f.CurveAt(1.25f), 0.75f) << "on the way back";

    TestWorld tw;
    tw.Frame();
    GameObject* go = tw.world().CreateGameObject("Floater");
    go->transform().SetLocalPosition({5, 5, 0});
    auto* floater = go->AddComponent<ObjectFloater>();
    floater->Speed = {0, 10, 0};
    tw.Step(0.25);
    tw.Step(0.25);
    // Two steps of 0.25 s at a speed of 10 add 5 to the starting 5. The axis without speed keeps
    // its place.
    EXPECT_FLOAT_EQ(go->transform().LocalPosition().y, 5 + 10 * 0.5f);
    EXPECT_FLOAT_EQ(go->transform().LocalPosition().x, 5);
}

TEST(SmallMotionsTest, TheLookerTurnsAsTheMainCameraIsTurned) {
    TestWorld tw;
    GameObject* cam = tw.world().CreateGameObject("Camera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetLocalRotation(30);
    GameObject* go = tw.world().CreateGameObject("Looker");
    // The looker is given no camera and has to find the main one in the world by itself.
    go->AddComponent<SoomthLookerCamera>();
    tw.Step();
    EXPECT_FLOAT_EQ(go->transform().Rotation(), 30);
    // The swing from 30 to -15 is taken over whole within one frame, without easing.
    cam->transform().SetLocalRotation(-15);
    tw.Step();
    EXPECT_FLOAT_EQ(go->transform().Rotation(), -15);
}

TEST(SmallMotionsTest, TheAnimatorHelperLeavesAMissingOrIdleAnimatorAlone) {
    TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("Animated");
    auto* animator = go->AddComponent<engine::Animator>();
    animator->AddBool("IsJumping", engine::AnimatorMotion::Hop);
    animator->AddTrigger("Show", engine::AnimatorMotion::Pop);
    // The helper acts only if there is an animator, it is enabled and its object is active. Each
    // of the first three rows breaks just one of these, and one flag can stand for all the answers
    // because they hang on the same conditions.
    const struct {
        const char* what;
        engine::Animator* animator;
        bool enabled, active, works;
    } cases[] = {
        {"no animator", nullptr, true, true, false},
        {"switched off", animator, false, true, false},
        {"on an inactive object", animator, true, false, false},
        {"ready", animator, true, true, true},
    };
    for (const auto& c : cases) {
        animator->SetEnabled(c.enabled);
        go->SetActive(c.active);
        AnimatorHelper::SetBoolIfExitParameter(c.animator, "IsJumping", true);
        AnimatorHelper::SetTriggerIfExitParameter(c.animator, "Show");
        // Called in each case, also with the ready animator, so that the check after the loop
        // covers the one call that could have reached the animator with an unknown name.
        AnimatorHelper::SetTriggerIfExitParameter(c.animator, "NoSuchTrigger");
        EXPECT_EQ(AnimatorHelper::GetBool(c.animator, "IsJumping"), c.works) << c.what;
        EXPECT_EQ(AnimatorHelper::IsPlaying(c.animator, engine::AnimatorMotion::Pop), c.works)
            << c.what;
        EXPECT_EQ(AnimatorHelper::IsParameterExit(c.animator, "Show"), c.works) << c.what;
        EXPECT_FALSE(AnimatorHelper::IsParameterExit(c.animator, "NoSuchTrigger")) << c.what;
        // Both are switched on before the bool is cleared, so that the reset reaches a working
        // animator. The half second then lets a started Pop run out and the next case begins idle.
        animator->SetEnabled(true);
        go->SetActive(true);
        AnimatorHelper::SetBool(animator, "IsJumping", false);
        tw.RunFor(0.5);
    }
    EXPECT_FALSE(tw.Logged(engine::LogType::Warning, "NoSuchTrigger"))
        << "a missing name was looked for first";
}

}  // namespace
