/*
 * Follows a change of the coin balance through the bar that shows it. A gain launches icons, holds
 * the number until they have landed, plays one coin sound and then counts up, while a loss shows
 * at once. The balance lives in the App singleton, which outlasts a test, so SetUp puts it back to
 * 100 before it builds the bar and wires its parts together.
 */
#include "widgets/CoinDisplayBar.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "widgets/FeelHooks.h"
#include "widgets/NumberDisplayer.h"

namespace {

class CoinRecorder final : public ISoundPlayer {
public:
    void PlayButtonTap() override {}
    void PlayCoin() override { ++coins; }
    int coins = 0;
};

// A bar in the top corner of a canvas, its coins flying from the middle.
class CoinDisplayBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Instance().CurrencyModel().Coin.SetValue(100);
        FeelHooks::Install(nullptr, &sound);
        engine::GameObject* canvas = engine::CreateUIObject(tw.world(), "Canvas", nullptr);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* sky = engine::CreateUIObject(tw.world(), "Sky", canvas);
        sky->GetComponent<engine::RectTransform>()->SetStretch();
        anim = sky->AddComponent<CoinFlyAnim>();
        anim->_coinParent = sky->GetComponent<engine::RectTransform>();
        engine::GameObject* from = engine::CreateUIObject(tw.world(), "From", canvas);
        // The bar is made inactive so that its displayer, fly unit and delta label are all
        // assigned before SetActive(true) first enables it.
        engine::GameObject* barObj = engine::CreateUIObject(tw.world(), "Bar", canvas, false);
        barObj->GetComponent<engine::RectTransform>()->SetFixed({0, 1}, {200, -60}, {300, 90});
        number = barObj->AddComponent<engine::Text>();
        displayer = barObj->AddComponent<IntNumberDisplayer>();
        displayer->_text = number;
        engine::GameObject* deltaObj = engine::CreateUIObject(tw.world(), "Delta", barObj);
        delta = deltaObj->AddComponent<engine::Text>();
        auto* unit = barObj->AddComponent<CoinFlyUnit>();
        unit->_form = from->GetComponent<engine::RectTransform>();
        unit->_to = barObj->GetComponent<engine::RectTransform>();
        unit->_anim = anim;
        bar = barObj->AddComponent<CoinDisplayBar>();
        bar->_displayer = displayer;
        bar->_unit = unit;
        bar->_deltaText = delta;
        barObj->SetActive(true);
    }
    void TearDown() override { FeelHooks::Install(nullptr, nullptr); }
    auto& Coin() { return App::Instance().CurrencyModel().Coin; }

    TestWorld tw;
    CoinRecorder sound;
    CoinFlyAnim* anim = nullptr;
    engine::Text* number = nullptr;
    engine::Text* delta = nullptr;
    IntNumberDisplayer* displayer = nullptr;
    CoinDisplayBar* bar = nullptr;
};

TEST_F(CoinDisplayBarTest, AGainFliesCoinsThenCountsUpAndSoundsOnce) {
    EXPECT_EQ(number->text, "100") << "the stored balance at once";
    const struct {
        int gain;
        std::size_t icons;
        const char* delta;
    } cases[] = {{1, 1, "+1"}, {150, 20, "+150"}, {500, 20, "+500"}};
    int coins = 0;
    for (auto c : cases) {
        // The cases build on one another: the balance goes from 100 to 101, then 251, then 751, so
        // the old value is read afresh here.
        const int before = Coin().Value();
        Coin().SetValue(before + c.gain);
        EXPECT_EQ(anim->Flying(), c.icons) << c.gain;
        EXPECT_EQ(delta->text, c.delta);
        EXPECT_TRUE(delta->gameObject().activeSelf());
        tw.RunFor(1.2);
        EXPECT_EQ(number->text, std::to_string(before)) << "no count while the coins fly";
        EXPECT_EQ(sound.coins, coins);
        tw.RunFor(0.35);  // the last lands 1.3 s and a launch gap per icon after the start
        EXPECT_EQ(anim->Flying(), 0u);
        // The sound counts gains, not icons: 20 icons add one, just as a single icon does.
        // EXPECT_EQ evaluates its arguments once, so the increment inside it is counted once and
        // carries over to the next case.
        EXPECT_EQ(sound.coins, ++coins) << "the coin sound as they arrive";
        tw.RunFor(3);
        EXPECT_EQ(number->text, std::to_string(before + c.gain));
        EXPECT_FALSE(delta->gameObject().activeSelf()) << "the amount shows for a moment";
    }
}

TEST_F(CoinDisplayBarTest, SpendingShowsAtOnceWithoutCoins) {
    Coin().SetValue(50);
    EXPECT_EQ(number->text, "50");
    EXPECT_EQ(delta->text, "-50");
    EXPECT_EQ(anim->Flying(), 0u);
    // Two seconds is longer than the 1.55 s in which a gain's coins land and sound, so a late
    // sound would be caught here.
    tw.RunFor(2);
    EXPECT_EQ(sound.coins, 0);
}

TEST(CoinFlyCount, OneIconAtLeastAndTwentyAtMost) {
    // The rise sets the count: 1 gives 1 icon, 15 gives 15, and 500 is capped at 20.
    EXPECT_EQ(CoinDisplayBar::FlyCount(10, 11), 1);
    EXPECT_EQ(CoinDisplayBar::FlyCount(10, 25), 15);
    EXPECT_EQ(CoinDisplayBar::FlyCount(0, 500), 20);
}

}  // namespace
