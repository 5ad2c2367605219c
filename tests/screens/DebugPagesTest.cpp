/*
 * Presses the debug pages' buttons by title and checks what they change in the running game: the
 * level number, coins, props, stored data and the dialogs on screen. The fixture builds the pages
 * after the base set-up and then starts a level 9 battle, so a press acts on a live game. Results
 * are read from the models and also from the HUD, to show that a change made on a page reaches
 * what the player sees.
 */
#include "screens/DebugPages.h"

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/UIControls.h"
#include "features/PropEntry.h"
#include "features/PropSystem.h"
#include "framework/Dialog.h"
#include "framework/Storage.h"
#include "screens/GameUIManager.h"
#include "screens/ResultDialogs.h"

namespace {

using namespace actors;

class DebugPagesTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        pages = MakeDebugPages();
        Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 30, 0, 2}}, 9);
    }
    // An unknown title throws instead of returning null, so a mistyped name fails the test and
    // callers can use the reference unchecked.
    IDebugPage& Page(const std::string& title) {
        for (auto& p : pages)
            if (p->Title() == title) return *p;
        throw std::runtime_error("no page " + title);
    }
    GameUIManager* Hud() {
        return dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager);
    }
    // The fallback is a text that no count can equal, so a missing button shows up as a failed
    // comparison.
    std::string PropCountShown(int id) {
        for (auto* entry : tw.world().FindObjectsOfType<PropEntry>(true))
            if (entry->propID == id) return entry->textCount->text;
        return "(no button)";
    }
    std::vector<std::unique_ptr<IDebugPage>> pages;
};

TEST_F(DebugPagesTest, TabsInOrderWithTheirButtons) {
    std::vector<std::string> titles;
    for (auto& p : pages) titles.push_back(p->Title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Player", "AD", "GoldenKey", "Level"}));
    EXPECT_EQ(Page("Level").Buttons().size(), 4u);
    EXPECT_FALSE(Page("Level").Press("Jump Level"));
    // Press returns true here for a button that does nothing, so its result alone does not prove
    // an effect.
    EXPECT_TRUE(Page("Player").Press("Show Star Chest Dialog")) << "drawn without an action";
}

TEST_F(DebugPagesTest, LevelButtonsMoveTheLevelTheHudShows) {
    auto& level = Levels().LevelID();
    // The last two cases pin the lower bound: from 2 the level goes down to 1, and from 1 it stays
    // there.
    const struct {
        const char* button;
        int from, to;
    } cases[] = {
        {"Next Level", 9, 10}, {"Last Level", 10, 9}, {"Last Level", 1, 1}, {"Last Level", 2, 1}};
    for (auto& c : cases) {
        level.SetValue(c.from);
        ASSERT_TRUE(Page("Level").Press(c.button));
        EXPECT_EQ(level.Value(), c.to) << c.button << " from " << c.from;
        EXPECT_EQ(Hud()->gameUI->levelText->text, "LEVEL " + std::to_string(c.to));
    }
}

TEST_F(DebugPagesTest, PassAndFailEndTheLevelWithTheirDialogs) {
    using Veyloft::Dialog::DialogManager;
    Page("Level").Press("Pass Level");
    // The win dialog comes about a second after the win, hence a longer run than after the loss
    // below.
    RunFor(1.5);
    EXPECT_TRUE(DialogManager::Instance()->IsActive<WinDialog>());
    EXPECT_EQ(Levels().LevelID().Value(), 10);

    // The first battle is decided by now, so failing needs a new one. It starts on level 10, the
    // number the win has just reached.
    Play({{1, Camp, Player, 20, 0, -2}, {2, Camp, AiA, 30, 0, 2}}, 10);
    Page("Level").Press("Fail Level");
    RunFor(0.5);
    EXPECT_TRUE(DialogManager::Instance()->IsActive<FailDialog>());
    EXPECT_EQ(Levels().LevelID().Value(), 10) << "a loss keeps the level";
}

TEST_F(DebugPagesTest, CoinsPropsAndStoredData) {
    auto& coins = App::Instance().CurrencyModel().Coin;
    const int before = coins.Value();
    Page("GoldenKey").Press("Add 1000 Coin");
    EXPECT_EQ(coins.Value(), before + 1000);
    // The default of -1 keeps a missing key from passing for a stored count.
    EXPECT_EQ(Storage::Instance().GetInt("PersistenceData_System.Int32_AppCurrencyModel_Coin", -1),
              before + 1000)
        << "stored, so the next start has them too";

    auto& props = App::Instance().GetSystem<PropSystem>();
    const int bombs = props.FindProp(101)->Value();
    Page("Player").Press("Add Prop");
    for (int id : {101, 102, 103}) EXPECT_GE(props.FindProp(id)->Value(), 10) << id;
    // The exact sum shows that bombs held before the press are kept, which the minimum of ten
    // above would not.
    EXPECT_EQ(props.FindProp(101)->Value(), bombs + 10);
    EXPECT_EQ(PropCountShown(101), std::to_string(bombs + 10)) << "the prop button's count";

    Page("GoldenKey").Press("Delete All Data");
    EXPECT_FALSE(Storage::Instance().HasKey("PersistenceData_System.Int32_AppCurrencyModel_Coin"));

    auto& player = dynamic_cast<DebugPlayer&>(Page("Player"));
    // The index starts at 1: fifteen presses bring it to 16 and the sixteenth wraps it to 1.
    for (int i = 0; i < 16; ++i) player.Press("Show Special Offer Way 1");
    EXPECT_EQ(player.specialOfferIndex, 1) << "1 to 16 and round again";
}

}  // namespace
