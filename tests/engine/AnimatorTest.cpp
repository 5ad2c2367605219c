// The small animation controller: triggers pop an object in, bools keep it hopping,
// and a disabled animator leaves its object at rest.
#include "engine/Animator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

using engine::AnimatorMotion;
// One frame at 60 frames a second. It is also the unit of the tolerances below, since a motion is
// only seen at whole steps.
constexpr double kDt = 1.0 / 60.0;

class AnimatorTest : public ::testing::Test {
protected:
    // A UI element at height 40 or a map object at 2, at scale 2.
    engine::Animator* Make(bool ui) {
        engine::GameObject* go = ui ? engine::CreateUIObject(tw.world(), "Gift", nullptr)
                                    : tw.world().CreateGameObject("Gift");
        if (ui) {
            go->GetComponent<engine::RectTransform>()->anchoredPosition = {5, 40};
        } else {
            go->transform().SetLocalPosition({5, 2, 0});
        }
        go->transform().SetLocalScale({2, 2, 2});
        auto* a = go->AddComponent<engine::Animator>();
        a->AddTrigger("Show", AnimatorMotion::Pop);
        a->AddBool("IsJumping", AnimatorMotion::Hop);
        return a;
    }
    // Reads the height from wherever a hop moves it: the anchored position of a UI element, the
    // local position of a map object. One test body can then check both kinds.
    static float Height(const engine::Animator& a) {
        if (auto* rt = a.gameObject().GetComponent<engine::RectTransform>())
            return rt->anchoredPosition.y;
        return a.transform().LocalPosition().y;
    }
    TestWorld tw;
};

TEST_F(AnimatorTest, AShowTriggerPopsInFromTheRestingSizeEvenOverAPopUnderWay) {
    engine::Animator* a = Make(true);
    tw.engine().time().SetTimeScale(0);  // a look, not play: it runs on unscaled time
    a->SetTrigger("Show");
    EXPECT_FLOAT_EQ(a->transform().LocalScale().x, 2 * a->popFrom);
    tw.RunFor(a->popSeconds / 2, kDt);
    const float half = a->transform().LocalScale().x;
    EXPECT_GT(half, 2 * a->popFrom);
    // Triggers again halfway through the pop, when the scale is not 2. Had the animator taken the
    // current scale as the size to return to, the object would start at half * popFrom and end too
    // small.
    a->SetTrigger("Show");
    EXPECT_FLOAT_EQ(a->transform().LocalScale().x, 2 * a->popFrom)
        << "from the resting size, not from " << half;
    float largest = 0;
    // Forty steps are about 0.67 s, which has to outlast popSeconds because the scale must be
    // exactly at rest afterwards.
    for (int i = 0; i < 40; ++i) {
        tw.Step(kDt);
        largest = std::max(largest, a->transform().LocalScale().x);
    }
    EXPECT_FLOAT_EQ(a->transform().LocalScale().x, 2.f);
    EXPECT_GT(largest, 2.f) << "a slight overshoot";
    EXPECT_LT(largest, 2.2f);
    EXPECT_FALSE(a->IsPlaying(AnimatorMotion::Pop));
}

TEST_F(AnimatorTest, AJumpingBoolHopsUpAndBackWithARestUntilItIsCleared) {
    for (bool ui : {true, false}) {
        SCOPED_TRACE(ui ? "a UI element" : "a map object");
        engine::Animator* a = Make(ui);
        const float rest = Height(*a);
        a->SetBool("IsJumping", true);
        a->SetBool("IsJumping", true);  // already jumping: no second hop on top
        EXPECT_TRUE(a->GetBool("IsJumping"));
        // Two full cycles: the top is reached once per hop and the rest is held between.
        const double cycle = a->hopSeconds + a->hopRest;
        float top = rest;
        int tops = 0;
        double atRest = 0;
        bool rising = false;
        float last = rest;
        // The half step taken off the limit keeps rounding in the summed t from adding one more
        // frame at the end of the second cycle.
        for (double t = 0; t < 2 * cycle - kDt / 2; t += kDt) {
            tw.Step(kDt);
            const float h = Height(*a);
            top = std::max(top, h);
            // A top is counted on the first falling frame after a rising one. Heights 40, 41, 42,
            // 41 give one top, at the last value; the flat rest between hops gives none.
            if (h < last && rising) ++tops;
            rising = h > last;
            // Compares exactly, so a hop has to put back the stored height itself and not a value
            // close to it.
            if (h == rest) atRest += kDt;
            last = h;
        }
        EXPECT_NEAR(top, rest + a->hopHeight, 0.5f);
        EXPECT_EQ(tops, 2);
        EXPECT_NEAR(atRest, 2 * a->hopRest, 4 * kDt);
        tw.RunFor(0.1, kDt);  // mid-hop
        EXPECT_NE(Height(*a), rest);
        a->SetBool("IsJumping", false);
        EXPECT_EQ(Height(*a), rest) << "cleared: back at rest at once";
        // Runs one more full cycle, so a hop that was only paused by clearing the bool would show
        // up here.
        tw.RunFor(cycle, kDt);
        EXPECT_EQ(Height(*a), rest);
        EXPECT_FALSE(a->IsPlaying(AnimatorMotion::Hop));
    }
}

TEST_F(AnimatorTest, ADisabledAnimatorRestsForgetsItsBoolsAndIgnoresCalls) {
    engine::Animator* a = Make(true);
    a->SetTrigger("Show");
    a->SetBool("IsJumping", true);
    tw.RunFor(0.15, kDt);
    // If the hop had not moved the object yet, the checks after switching it off would pass
    // without proving anything.
    ASSERT_NE(Height(*a), 40.f);
    a->gameObject().SetActive(false);
    EXPECT_EQ(Height(*a), 40.f);
    EXPECT_FLOAT_EQ(a->transform().LocalScale().x, 2.f);
    EXPECT_FALSE(a->GetBool("IsJumping"));
    // Calls made while the object is inactive are dropped and not queued: the bool still reads
    // false, and nothing plays after the object is active again.
    a->SetBool("IsJumping", true);
    a->SetTrigger("Show");
    EXPECT_FALSE(a->GetBool("IsJumping"));
    a->gameObject().SetActive(true);
    tw.RunFor(0.3, kDt);
    EXPECT_EQ(Height(*a), 40.f) << "nothing plays until it is asked again";
    EXPECT_FLOAT_EQ(a->transform().LocalScale().x, 2.f);

    // Parameters are looked up by name and kind. An undeclared bool and a bool used as a trigger
    // both only log a warning, and reading the undeclared one gives false.
    a->SetBool("IsSpinning", true);
    a->SetTrigger("IsJumping");  // a bool, not a trigger
    EXPECT_TRUE(
        tw.Logged(engine::LogType::Warning, "Animator on 'Gift': no bool parameter 'IsSpinning'"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning,
                          "Animator on 'Gift': no trigger parameter 'IsJumping'"));
    EXPECT_TRUE(a->HasParameter("IsJumping"));
    EXPECT_FALSE(a->GetBool("IsSpinning"));
}

}  // namespace
