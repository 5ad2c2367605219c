// The two popup helpers beside the ad module: each time their object is shown they
// ask their animator for its look, and do nothing without an enabled animator.
#include "services/AutoShowPopup.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "services/GiftJumpAutoPlay.h"

namespace {

using engine::AnimatorMotion;

// Both helpers sit on one object, which is shown twice per case: the second round proves that they
// act on each activation and not just on the first.
TEST(AutoShowPopupTest, EachShowingPopsThePopupAndSetsTheGiftJumping) {
    struct Case {
        const char* name;
        bool withAnimator;
        bool animatorEnabled;
    };
    const Case cases[] = {
        {"with its animator", true, true},
        {"with its animator switched off", true, false},
        {"without an animator", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        // Created inactive so that the animator has its parameters and its enabled state before
        // the first SetActive(true), which then counts as showing number one.
        engine::GameObject* go = tw.world().CreateGameObject("Offer", nullptr, false);
        engine::Animator* animator = nullptr;
        if (c.withAnimator) {
            animator = go->AddComponent<engine::Animator>();
            animator->AddTrigger(AutoShowPopup::ShowTrigger, AnimatorMotion::Pop);
            animator->AddBool(GiftJumpAutoPlay::JumpingBool, AnimatorMotion::Hop);
            animator->SetEnabled(c.animatorEnabled);
        }
        go->AddComponent<AutoShowPopup>();
        go->AddComponent<GiftJumpAutoPlay>();
        // True for the first case alone; a disabled animator must look the same as one nobody
        // asked.
        const bool plays = c.withAnimator && c.animatorEnabled;
        for (int shown = 1; shown <= 2; ++shown) {
            SCOPED_TRACE(shown);
            go->SetActive(true);
            if (animator) {
                EXPECT_EQ(animator->IsPlaying(AnimatorMotion::Pop), plays);
                // The bool is checked as well as the motion: with the animator off, the helper
                // must not even set it.
                EXPECT_EQ(animator->GetBool(GiftJumpAutoPlay::JumpingBool), plays);
                EXPECT_EQ(animator->IsPlaying(AnimatorMotion::Hop), plays);
            }
            // One second is enough for the pop to end, so the next round can tell a new pop from a
            // leftover one.
            tw.RunFor(1.0);
            if (animator) {
                EXPECT_FALSE(animator->IsPlaying(AnimatorMotion::Pop)) << "a pop plays once";
            }
            go->SetActive(false);
        }
        EXPECT_FALSE(tw.Logged(engine::LogType::Warning, "Animator"))
            << "the names are the animator's own";
        EXPECT_FALSE(tw.Logged(engine::LogType::Error, ""));
    }
}

}  // namespace
