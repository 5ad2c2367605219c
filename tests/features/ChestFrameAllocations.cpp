// The flying chest comes mid-battle, so its flight is counted like the battle's frames:
// shown, its wait, its flight's tween and its analytics event take no allocation once
// the level has loaded.
#include <gtest/gtest.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "BattleFixture.h"
#include "features/FlyChestAnimDialog.h"
#include "features/FlyChestSystem.h"
#include "framework/Dialog.h"

namespace {

using namespace actors;

TEST_F(BattleTest, TheFlyingChestFliesInWithoutAllocating) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build gives every coroutine a frame of its own";
#endif
    // From the first level that shows the chest; nobody lays a line, so the battle runs on.
    Play({{1, Camp, Player, 10, -1.5f, -3}, {2, Camp, AiA, 10, 1.5f, 3}},
         GameConst::FlyChestBeginLv);
    RunFor(4.0);
    auto& chest = App::Instance().GetSystem<FlyChestSystem>();
    int shown = 0;
    chest.OnFlyChestShown.Add([&shown] { ++shown; });
    using Veyloft::Dialog::DialogManager;
    const std::uint64_t made = bench::AllocationsIn([&] {
        // What the battle's check does once the minute is up.
        chest.ShowFlyChest();
        RunFor(FlyChestAnimDialog::WaitSeconds + 1.0);
    });
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(shown, 1);
    auto* overlay = DialogManager::Instance()->GetDialog<FlyChestAnimDialog>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->Flying()) << "the chest is in the air";
    EXPECT_TRUE(chest.FlyChestShowing());
}

}  // namespace
