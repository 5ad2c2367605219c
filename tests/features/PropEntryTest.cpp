#include "features/PropEntry.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/PropSystem.h"
#include "services/AdCalls.h"
#include "screens/GameUIManager.h"

namespace {

constexpr auto Camp = ActorType::Building_Camp;

class PropEntryTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Play({{1, Camp, ActorGroupType::Player, 20, 0, -2}, {2, Camp, ActorGroupType::AI_A, 30, 0, 2}}, 9);
        for (auto* e : GameManager::Instance()->gameUIManager->gameUI->propPanel->Children()) {
            auto* entry = e->GetComponent<PropEntry>();
            if (entry && entry->propID == 102) booster = entry;
        }
        ASSERT_NE(booster, nullptr);
    }
    PropSystem& Props() { return App::Instance().GetSystem<PropSystem>(); }
    int Stock() { return Props().FindProp(102)->Value(); }
    void SetCoins(int c) { App::Instance().CurrencyModel().Coin.SetValue(c); }
    int Coins() { return App::Instance().CurrencyModel().Coin.Value(); }

    PropEntry* booster = nullptr;
};

TEST_F(PropEntryTest, PressTakesStockThenCoinsThenAVideo) {
    const int price = 40;  // assets/GoodsConfig.json
    booster->propBtn->Press();
    EXPECT_EQ(Stock(), 1);
    EXPECT_TRUE(Props().CheckPropWorking(102));
    EXPECT_TRUE(booster->IsCoolingDown());
    booster->propBtn->Press();
    EXPECT_EQ(Stock(), 1) << "the button waits for its cooldown";
    RunFor(10.1);
    EXPECT_FALSE(Props().CheckPropWorking(102)) << "the booster works for its cooldown";
    EXPECT_FALSE(booster->IsCoolingDown());

    Props().UseProp(102, 5);
    SetCoins(price);
    EXPECT_TRUE(booster->priceObj->activeSelf());
    booster->propBtn->Press();
    EXPECT_EQ(Coins(), 0);
    RunFor(10.1);

    SetCoins(price - 1);
    EXPECT_TRUE(booster->adObj->activeSelf());
    bool pays = false;
    int asked = 0;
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
    EXPECT_EQ(Stock(), 0);
    EXPECT_EQ(asked, 2);
}

}  // namespace
