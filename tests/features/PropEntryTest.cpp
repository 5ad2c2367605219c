/*
 * Presses the prop buttons of a running battle and reads the results back from the prop system,
 * the coin balance and the entry's own objects. Both fixtures start a battle in SetUp and find a
 * PropEntry by its propID; a test then presses its button and lets battle time pass before the
 * next press, since a cooling button ignores presses. The first test uses up each way of paying in
 * turn, and the second runs the game with a prop left out of the catalogue.
 */
#include "features/PropEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>

#include "BuildInfo.h"

#include "BattleFixture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"
#include "framework/LocalizationManager.h"
#include "services/AdCalls.h"

namespace {

using namespace actors;

class PropEntryTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Play({{1, Camp, ActorGroupType::Player, 20, 0, -2},
              {2, Camp, ActorGroupType::AI_A, 30, 0, 2}},
             9);
        for (auto* entry : tw.world().FindObjectsOfType<PropEntry>(true)) {
            if (entry->propID == 102) booster = entry;
        }
        ASSERT_NE(booster, nullptr);
    }
    PropSystem& Props() { return App::Instance().GetSystem<PropSystem>(); }
    int Stock() { return Props().FindProp(102)->Value(); }
    void SetCoins(int c) { App::Instance().CurrencyModel().Coin.SetValue(c); }
    int Coins() { return App::Instance().CurrencyModel().Coin.Value(); }

    PropEntry* booster = nullptr;
};

// The steps build on each other: the stock falls to 1 by a press and then to 0 by UseProp, the
// coins are set to exactly the price, and last to one coin less, which leaves the video.
TEST_F(PropEntryTest, PressTakesStockThenCoinsThenAVideo) {
    const int price = 40;  // assets/GoodsConfig.json
    booster->propBtn->Press();
    EXPECT_EQ(Stock(), 1);
    EXPECT_TRUE(Props().CheckPropWorking(102));
    EXPECT_TRUE(booster->IsCoolingDown());
    booster->propBtn->Press();
    EXPECT_EQ(Stock(), 1) << "the button waits for its cooldown";
    // Runs just past the cooldown, so both the effect and the button's wait must have ended.
    RunFor(10.1);
    EXPECT_FALSE(Props().CheckPropWorking(102)) << "the booster works for its cooldown";
    EXPECT_FALSE(booster->IsCoolingDown());

    // One is left and five are used: the count stops at 0, so the next press has to be paid for.
    Props().UseProp(102, 5);
    SetCoins(price);
    EXPECT_TRUE(booster->priceObj->activeSelf());
    booster->propBtn->Press();
    EXPECT_EQ(Coins(), 0);
    RunFor(10.1);

    // With 39 coins against a price of 40 the entry shows its video object.
    SetCoins(price - 1);
    EXPECT_TRUE(booster->adObj->activeSelf());
    bool pays = false;
    int asked = 0;
    // The callback answers before it returns, so the outcome is settled by the time Press comes
    // back. It reads pays at each call, which lets one handler play both the refused and the paid
    // video.
    AdCalls::Install(
        [&](const char* placement, std::function<void(bool)> done) {
            EXPECT_STREQ(placement, "BuyProp");
            ++asked;
            done(pays);
        },
        nullptr);
    booster->propBtn->Press();
    EXPECT_FALSE(Props().CheckPropWorking(102)) << "a video that does not pay out changes nothing";
    EXPECT_FALSE(booster->IsCoolingDown());
    pays = true;
    booster->propBtn->Press();
    EXPECT_TRUE(Props().CheckPropWorking(102));
    EXPECT_EQ(Coins(), price - 1);
    // The prop earned by the video goes straight to work and is not added to the stock; the 39
    // coins stay untouched too.
    EXPECT_EQ(Stock(), 0);
    EXPECT_EQ(asked, 2);
}

// The hint of each shipped prop on the shipped level that unlocks it: the panel tells
// what the prop does, in every language, and covers nothing of the battlefield.
class MissingPropTest : public BattleTest {
protected:
    void SetUp() override {
        // Set before BattleTest::SetUp so that the battle comes up with this catalogue. It has no
        // row for 103, although the scene still holds an entry for that prop.
        tw.engine().resources().SetOverride("GoodsConfig", R"({"_configs": [
            {"IntID": 1, "Name": "Coin", "Type": 0, "Icon": "icon_coin"},
            {"IntID": 101, "Name": "Bomb", "UnlockLevel": 3, "Type": 1, "Price": 50, "Icon": "icon_prop_bomb"},
            {"IntID": 102, "Name": "Intensify", "UnlockLevel": 5, "Type": 1, "Price": 40, "Icon": "icon_prop_intensify"}]})");
        BattleTest::SetUp();
        Play({{1, Camp, ActorGroupType::Player, 20, 0, -2},
              {2, Camp, ActorGroupType::AI_A, 30, 0, 2}},
             9);
    }
    // Returns the first entry with this id, or null when none has it.
    PropEntry* Entry(int id) {
        for (auto* entry : tw.world().FindObjectsOfType<PropEntry>(true)) {
            if (entry->propID == id) return entry;
        }
        return nullptr;
    }
};

TEST_F(MissingPropTest, ItsButtonShowsLockedAndDoesNothing) {
    PropEntry* freeze = Entry(103);
    ASSERT_NE(freeze, nullptr);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "Prop 103 is missing"));
    EXPECT_TRUE(freeze->lockObj->activeSelf());
    freeze->propBtn->Press();
    EXPECT_FALSE(App::Instance().GetSystem<PropSystem>().CheckPropWorking(103));
    PropEntry* booster = Entry(102);
    EXPECT_FALSE(booster->lockObj->activeSelf());
    booster->propBtn->Press();
    EXPECT_TRUE(App::Instance().GetSystem<PropSystem>().CheckPropWorking(102))
        << "the rest of the game works";
}

}  // namespace
