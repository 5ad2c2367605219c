// The tutorial guide on whole battles: which step shows when, what ends it, and what
// the hand and the hint look like meanwhile.
#include "features/GameGuideManager.h"

#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "BattleFixture.h"
#include "battle/LevelLoader.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "features/GameGuideSystem.h"
#include "framework/LocalizationManager.h"

namespace {

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Player = ActorGroupType::Player;
constexpr auto Neutral = ActorGroupType::None;
constexpr auto AiA = ActorGroupType::AI_A;

// One step of a test guide table, with the fields a test usually sets.
struct Step {
    // Tests fill this by position, so the order of the fields matters: id, level, how it finishes,
    // what triggers it, the hand's two buildings, tag, hide, show. Swapping two int fields would
    // still compile and quietly change the tables. A 0 for a building means none.
    int id, level;
    int finishType = 0, finishValue = 0;
    int trigger = 0, target = 0;
    int handFrom = 0, handTo = 0;
    std::string tag;
    std::vector<int> hide, show;
};

// Writes every key for every step, defaults included, so a table never depends on what the loader
// assumes for an absent key.
std::string GuideJson(const std::vector<Step>& steps) {
    nlohmann::json list = nlohmann::json::array();
    for (const Step& s : steps) {
        list.push_back({{"guideID", s.id},
                        {"levelID", s.level},
                        {"triggerType", s.trigger},
                        {"targetItemID", s.target},
                        {"moveBeginItemID", s.handFrom},
                        {"moveEndItemID", s.handTo},
                        {"guideDesTag", s.tag},
                        {"guideFinishTriggerType", s.finishType},
                        {"guideFinishValue", s.finishValue},
                        {"needHideItemIDs", s.hide},
                        {"needShowItemIDs", s.show}});
    }
    return nlohmann::json{{"guideLevelDatas", list}}.dump();
}

// Values for Step::finishType. They decide how finishValue is read: not needed for Never, a number
// of lines for LineCount, a time for Seconds.
constexpr int Never = 0, LineCount = 1, Seconds = 2;

class GameGuideTest : public BattleTest {
protected:
    // Only replaces the resource text. A table that has already been loaded stays in use until
    // GameGuideConfig::Unload, so tests that change tables midway call that before the next Play.
    void Guide(const std::vector<Step>& steps) {
        tw.engine().resources().SetOverride("GameGuideConfig", GuideJson(steps));
    }
    GameGuideManager& Manager() { return *GameGuideManager::Instance(); }
    GameGuideSystem& System() { return App::Instance().GetSystem<GameGuideSystem>(); }
    // 0 stands for no step on screen, which cannot be mistaken for a real one because the table
    // refuses guideID 0. This can differ from NowGuideID, which also names a step still waiting
    // for its trigger.
    int Showing() { return Manager().showingGuideData ? Manager().showingGuideData->guideID : 0; }
    // Gives an empty string while the hint is hidden, whatever text the label still holds.
    std::string Hint() { return Manager().HintShowing() ? Manager().textGuideDes->text : ""; }
    static std::string Text(const char* tag) {
        return LocalizationManager::Instance().GetTextByTag(tag);
    }
    engine::Vec2 Hand() { return Manager().guideHand->anchoredPosition; }
    // Brings a building's place in the world into the same coordinates as Hand(), so the two can
    // be subtracted.
    engine::Vec2 OnUI(int actor) {
        return Manager().GamePosTurnToUI(Actor(actor)->transform().Position());
    }
    // What follows depends on the level: level 1 goes straight back into play, while later levels
    // stop in the Ready state until StartGame is called.
    void Restart() { GameManager::Instance()->GameReady(); }

    // The player with three lines to spend, two neutral camps and a sleeping opponent.
    const std::vector<ActorSpec> field = {{1, Camp, Player, 40, 0, -3},
                                          {2, Camp, Neutral, 0, -1.5f, 1},
                                          {3, Camp, Neutral, 30, 1.5f, 1},
                                          {4, Camp, AiA, 20, 0, 3.5f}};
};

TEST_F(GameGuideTest, StepsShowInTurnAndTheNextIdIsLookedUpInTheWholeTable) {
    Guide({{11, 1, LineCount, 1, 0, 0, 1, 2, "guide_des_1"},
           {12, 1, Seconds, 2, 0, 0, 0, 0, "guide_des_2"},
           {13, 2, Never, 0, 0, 0, 0, 0, "guide_des_3"},  // another level's, yet next by id
           {21, 2, Never, 0, 0, 0, 0, 0, "guide_des_4"}});
    Play(field);
    EXPECT_EQ(System().NowGuideID(), 11);
    EXPECT_EQ(Showing(), 11);
    EXPECT_EQ(Hint(), Text("guide_des_1"));
    ASSERT_TRUE(Manager().HandShowing());
    // The checks follow one trip of a second: at 0 s on camp 1, at 0.5 s near the middle, at 0.99
    // s close to camp 2, and at 1.09 s early in the second trip. The margins are wider once the
    // hand moves, since its place then depends on how the frames fall.
    EXPECT_LT((Hand() - OnUI(1)).Length(), 1.f) << "the hand starts on its first building";
    RunFor(0.5);
    EXPECT_LT((Hand() - (OnUI(1) + OnUI(2)) * 0.5f).Length(), 40.f)
        << "and is half way after half a second";
    RunFor(0.49);
    EXPECT_LT((Hand() - OnUI(2)).Length(), 20.f) << "it reaches the second in a second";
    RunFor(0.1);
    EXPECT_LT((Hand() - OnUI(1)).Length(), 80.f) << "then starts over";

    // The first line brings the count to 1, the finish value of step 11, so step 12 follows.
    Lay(1, 2);
    EXPECT_EQ(Showing(), 12);
    EXPECT_FALSE(Manager().HandShowing()) << "a step without buildings for the hand shows none";
    EXPECT_EQ(Hint(), Text("guide_des_2"));
    // Just past the 2 seconds of step 12.
    RunFor(2.1);
    EXPECT_EQ(Showing(), 13)
        << "after the level's last step the next id is shown, whatever its level";
    EXPECT_EQ(Hint(), Text("guide_des_3"));
}

TEST_F(GameGuideTest, TheHintFollowsALanguageSwitch) {
    Guide({{11, 1, Never, 0, 0, 0, 1, 2, "guide_des_1"}});
    Play(field);
    const std::string english = Hint();
    LocalizationManager::Instance().SetLanguage("de");
    // The expected text is looked up after the switch, so both sides are in the new language. The
    // comparison with the English text then proves that the label really changed.
    EXPECT_EQ(Hint(), Text("guide_des_1"));
    EXPECT_NE(Hint(), english);
}

TEST_F(GameGuideTest, ALineCountStepEndsOnlyWhenTheCountEqualsItsValue) {
    struct Case {
        int value;
        // Counts sent one after another straight through the line event, which allows jumps that
        // laying single lines could not produce.
        std::vector<int> counts;
        int endsAt;  // index into counts, -1 for never
    } const cases[] = {
        {2, {1, 3, 2}, 2},  // passes the value on the way up, then comes back to it
        {2, {3, 1}, -1},    // skips past it in one change
        {1, {2, 1}, 1},     // falls to it
        {0, {1, 0}, 1},     // all lines cut
    };
    for (const Case& c : cases) {
        Guide({{11, 1, LineCount, c.value, 0, 0, 0, 0, "guide_des_1"},
               {12, 1, Never, 0, 0, 0, 0, 0, "guide_des_2"}});
        // Without this the table of the previous case would still be in force.
        GameGuideConfig::Unload();
        Play(field);
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            Lines().OnPlayerLineChanged.Invoke(c.counts[i]);
            // Once a step has ended it stays ended, so every later count expects step 12 too. For
            // value 2 with counts 1, 3, 2 the steps shown are 11, 11, 12: the 3 does not count as
            // reaching 2.
            const bool ended = c.endsAt >= 0 && static_cast<int>(i) >= c.endsAt;
            EXPECT_EQ(Showing(), ended ? 12 : 11)
                << "value " << c.value << " after count " << c.counts[i];
        }
    }
    // Through real lines: the second line ends a step that waits for two.
    Guide({{11, 1, LineCount, 2}, {12, 1}});
    GameGuideConfig::Unload();
    Play(field);
    Lay(1, 2);
    EXPECT_EQ(Showing(), 11);
    Lay(1, 3);
    EXPECT_EQ(Showing(), 12);
}

TEST_F(GameGuideTest, ATimedStepEndsAfterItsSecondsAndARestartShowsTheGuideAgain) {
    Guide({{11, 1, Seconds, 3, 0, 0, 0, 0, "guide_des_1"},
           {12, 1, LineCount, 1, 0, 0, 1, 3, "guide_des_2"}});
    Play(field);
    // 2.9 s and then 3.1 s bracket the 3 second finish, leaving a little room for the frame
    // length.
    RunFor(2.9);
    EXPECT_EQ(Showing(), 11);
    RunFor(0.2);
    EXPECT_EQ(Showing(), 12);
    EXPECT_TRUE(Manager().HandShowing());

    // Level 1 restarts without the ready screen: straight back to its first step.
    Restart();
    EXPECT_EQ(System().NowGuideID(), 11);
    EXPECT_EQ(Showing(), 11);
    EXPECT_FALSE(Manager().HandShowing());
    EXPECT_EQ(Hint(), Text("guide_des_1"));
    // By the check after the second restart, 1.5 + 2.0 = 3.5 s have passed since the first one,
    // enough for a surviving timer to fire. The last wait brings the new run to 3.1 s, when its
    // own timer is due.
    RunFor(1.5);
    Restart();  // half way through the timed step: its old timer must not cut the new one short
    RunFor(2.0);
    EXPECT_EQ(Showing(), 11) << "3 s after the first start, but only 2 s into this one";
    RunFor(1.1);
    EXPECT_EQ(Showing(), 12);

    // From level 2 on the ready screen comes between: it hides the guide, the start shows it.
    Guide({{21, 2, Never, 0, 0, 0, 1, 2, "guide_des_3"}});
    GameGuideConfig::Unload();
    Play(field, 2);
    EXPECT_EQ(Showing(), 21);
    Restart();
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready);
    EXPECT_FALSE(Manager().HandShowing());
    EXPECT_FALSE(Manager().HintShowing());
    GameManager::Instance()->StartGame();
    EXPECT_TRUE(Manager().HandShowing());
    EXPECT_EQ(Hint(), Text("guide_des_3"));
}

TEST_F(GameGuideTest, ATargetStepWaitsUntilItsBuildingIsThePlayers) {
    // In the steps below, trigger 1 makes a step wait until its target building belongs to the
    // player.
    Guide({{11, 1, LineCount, 1, 0, 0, 1, 2, "guide_des_1"},
           {12, 1, Never, 0, 1, 2, 2, 3, "guide_des_2"},  // once camp 2 is taken
           {13, 1, Never, 0, 1, 1, 0, 0, "guide_des_3"}});
    Play(field);
    Lay(1, 2);
    // Step 12 is already current but not shown, which is why NowGuideID and Showing disagree here.
    EXPECT_EQ(System().NowGuideID(), 12);
    EXPECT_EQ(Showing(), 0) << "camp 2 is not the player's yet";
    EXPECT_FALSE(Manager().HandShowing());
    EXPECT_FALSE(Manager().HintShowing());
    // Advances in small slices for at most about 10 s and stops right after the capture, so the
    // hand has had little time to leave its first building. The assertion after it tells a capture
    // that never happened apart from a guide that failed to show.
    for (int i = 0; i < 200 && Actor(2)->Owner() != Player; ++i) RunFor(0.05);
    ASSERT_EQ(Actor(2)->Owner(), Player);
    EXPECT_EQ(Showing(), 12) << "shown by the capture itself";
    // The margin is wide because the hand may have moved for part of a slice since the capture.
    EXPECT_LT((Hand() - OnUI(2)).Length(), 80.f);
    EXPECT_EQ(Hint(), Text("guide_des_2"));
    // A target that already is the player's shows its step the moment it is current.
    Guide({{11, 1, LineCount, 1}, {12, 1, Never, 0, 1, 1, 0, 0, "guide_des_3"}});
    GameGuideConfig::Unload();
    Play(field);
    // Camp 1 is the player's from the start, so step 12 needs no capture and appears as soon as
    // the line ends step 11.
    Lay(1, 3);
    EXPECT_EQ(Showing(), 12);
}

TEST_F(GameGuideTest, AWinOrALossHidesHandAndHintAtOnce) {
    for (bool win : {true, false}) {
        Guide({{11, 1, Never, 0, 0, 0, 1, 2, "guide_des_1"}});
        GameGuideConfig::Unload();
        // With no opponent on the map, taking the one neutral camp wins the level.
        Play({{1, Camp, Player, 40, 0, -3}, {2, Camp, Neutral, 0, 0, 1}});
        ASSERT_TRUE(Manager().HandShowing());
        // Both ways out must lead to the Result state with nothing of the guide left on screen:
        // one through a real capture, the other through a direct call.
        if (win) {
            Lay(1, 2);
            for (int i = 0; i < 200 && Actor(2)->Owner() != Player; ++i) RunFor(0.05);
        } else {
            Levels().FailLevel();
        }
        EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Result) << win;
        EXPECT_FALSE(Manager().HandShowing()) << win;
        EXPECT_FALSE(Manager().HintShowing()) << win;
    }
}

TEST_F(GameGuideTest, StepsHideAndRevealBuildingsAndALevelWithoutStepsShowsNothing) {
    Guide({{11, 1, LineCount, 1, 0, 0, 0, 0, "", {3, 4}},
           {12, 1, Never, 0, 0, 0, 0, 0, "", {}, {4}}});
    Play(field);
    EXPECT_FALSE(Actor(3)->gameObject().activeSelf());
    EXPECT_FALSE(Actor(4)->gameObject().activeSelf());
    EXPECT_FALSE(Manager().HintShowing()) << "no tag, no text";
    // Step 12 reveals only camp 4. Camp 3 stays hidden, so what a step hides outlasts that step
    // until a later one shows it.
    Lay(1, 2);
    EXPECT_FALSE(Actor(3)->gameObject().activeSelf());
    EXPECT_TRUE(Actor(4)->gameObject().activeSelf());

    // The table has no step for level 3. Loading it must also bring back the buildings that the
    // guide hid on the level before.
    Play(field, 3);
    EXPECT_FALSE(System().CheckNowLevelHasGuide());
    EXPECT_EQ(Showing(), 0);
    EXPECT_FALSE(Manager().HandShowing());
    EXPECT_FALSE(Manager().HintShowing());
    for (int id : {1, 2, 3, 4}) EXPECT_TRUE(Actor(id)->gameObject().activeSelf()) << id;
}

TEST_F(GameGuideTest, BadReferencesAreLoggedOnceAndTheRestOfTheStepPlays) {
    Guide({{11, 1, Never, 0, 0, 0, 1, 9, "guide_des_1", {8}},  // camps 8 and 9 are not on this map
           {12, 1, Never, 0, 1, 7},                            // nor is its target
           {13, 1, Never, 0, 0, 0, 1, 2, "no_such_tag"}});
    // Counted before Play, because loading the level is what reports the bad references. Errors
    // logged earlier then do not disturb the total.
    const std::size_t before = tw.log().Count(engine::LogType::Error);
    Play(field);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error,
                          "GameGuideConfig.json: guide 11 of level 1: moveEndItemID 9 is not a "
                          "building of this level"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error,
                          "guide 11 of level 1: needHideItemIDs 8 is not a building"));
    EXPECT_TRUE(
        tw.Logged(engine::LogType::Error, "guide 12 of level 1: targetItemID 7 is not a building"));
    EXPECT_TRUE(
        tw.Logged(engine::LogType::Error,
                  "guide 13 of level 1: guideDesTag 'no_such_tag' is not in the string table"));
    EXPECT_EQ(Showing(), 11);
    EXPECT_FALSE(Manager().HandShowing()) << "no hand without both of its buildings";
    EXPECT_EQ(Hint(), Text("guide_des_1")) << "the text still shows";
    const std::size_t errors = tw.log().Count(engine::LogType::Error);
    // Four in all: two from step 11 and one each from steps 12 and 13. The later two are reported
    // although neither step has been reached, so the whole level is checked up front.
    EXPECT_EQ(errors, before + 4);
    Restart();
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), errors) << "each problem is told once";

    // The missing tag: the hand shows, the hint does not read "(unset tag)".
    Guide({{11, 1, Never, 0, 0, 0, 1, 2, "no_such_tag"}});
    GameGuideConfig::Unload();
    Play(field);
    EXPECT_TRUE(Manager().HandShowing());
    EXPECT_FALSE(Manager().HintShowing());
}

TEST_F(GameGuideTest, OutOfRangeStepsAreLeftOutAndABrokenTableMeansNoGuide) {
    struct Case {
        Step step;
        // A piece of the expected message, not all of it. The upper limit for guideFinishValue
        // depends on the finish type: 600 for a step in seconds, 999 for a line count.
        const char* logged;
    } const cases[] = {
        {{11, 0, Never}, "guide 11): levelID 0 is out of range (1 to 1000000)"},
        {{0, 1, Never}, "guide 0): guideID 0 is out of range"},
        {{11, 1, Seconds, 9999}, "guide 11): guideFinishValue 9999 is out of range (0 to 600)"},
        {{11, 1, LineCount, -1}, "guide 11): guideFinishValue -1 is out of range (0 to 999)"},
        {{11, 1, Never, 0, 0, 0, -1, 2}, "guide 11): moveBeginItemID -1 is negative"},
        {{11, 1, Never, 0, 0, 0, 0, 0, "", {0}},
         "guide 11): needHideItemIDs holds 0, not a building id"},
    };
    for (const Case& c : cases) {
        // A good step follows the bad one, so a size of 1 shows that only the bad step was dropped
        // and the rest of the table was kept.
        Guide({c.step, {12, 1, Never, 0, 0, 0, 0, 0, "guide_des_2"}});
        GameGuideConfig::Unload();
        // Must be read before Instance(), which loads the table and logs the error being counted.
        const std::size_t before = tw.log().Count(engine::LogType::Error);
        EXPECT_EQ(GameGuideConfig::Instance().guideLevelDatas.size(), 1u) << c.logged;
        EXPECT_EQ(tw.log().Count(engine::LogType::Error), before + 1) << c.logged;
        EXPECT_TRUE(tw.Logged(engine::LogType::Error, c.logged)) << c.logged;
    }
    // Two steps share an id: the earlier one is kept and the later one is reported and left out.
    Guide({{11, 1, Never}, {11, 1, Never}});
    GameGuideConfig::Unload();
    EXPECT_EQ(GameGuideConfig::Instance().guideLevelDatas.size(), 1u);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "a step with this id comes earlier"));

    // Cut off in the middle of the array, so the text does not parse. That must cost one error
    // naming the file and line, and leave the level playable.
    tw.engine().resources().SetOverride("GameGuideConfig", "{\"guideLevelDatas\": [");
    GameGuideConfig::Unload();
    const std::size_t before = tw.log().Count(engine::LogType::Error);
    Play(field);
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), before + 1);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "GameGuideConfig.json:1:"));
    EXPECT_EQ(Showing(), 0);
    EXPECT_FALSE(Manager().HandShowing());
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play)
        << "the level plays on without guide";
}

// The shipped table against the shipped levels: every building it names is on its
// level's map, every tag is in the string tables, a level's ids run on one by one, and
// the id after a level's last step is nobody's, so no level runs on into another's guide.
TEST(GameGuideDataTest, TheShippedGuideFitsTheShippedLevels) {
    // No override is set here, so the table that gets loaded is the shipped one.
    TestWorld tw;
    const auto& steps = GameGuideConfig::Instance().guideLevelDatas;
    ASSERT_GE(steps.size(), 4u);
    std::map<int, std::vector<const GuideLevelData*>> byLevel;
    // Keeps pointers into the loaded table, which must therefore stay loaded until the test ends.
    // Steps keep their table order within a level, which the check on consecutive ids relies on.
    for (const auto& s : steps) byLevel[s.levelID].push_back(&s);
    for (int level : {1, 2, 3, 4})
        EXPECT_TRUE(byLevel.count(level)) << "level " << level << " teaches with a guide";
    const auto& strings = LocalizationManager::Instance().Model();
    for (const auto& [level, list] : byLevel) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto config = LevelLoader::LoadLevelConfig(level);
        ASSERT_TRUE(config);
        // An id of 0 means that the step names no building, so it passes. A barrier on the map
        // does not count as a building, even when its id matches.
        auto onMap = [&](int id) {
            if (id == 0) return true;
            for (const auto& a : config->levelActorDatas) {
                if (a->actorID == id && !a->IsBarrier()) return true;
            }
            return false;
        };
        for (std::size_t i = 0; i < list.size(); ++i) {
            const GuideLevelData& s = *list[i];
            SCOPED_TRACE("guide " + std::to_string(s.guideID));
            // Ids 11, 12, 13 pass and 11, 13 fail, because the guide finds the next step by adding
            // one to the id.
            if (i > 0) {
                EXPECT_EQ(s.guideID, list[i - 1]->guideID + 1);
            }
            for (int id : {s.targetItemID, s.moveBeginItemID, s.moveEndItemID})
                EXPECT_TRUE(onMap(id)) << id;
            for (int id : s.needHideItemIDs) EXPECT_TRUE(onMap(id)) << id;
            for (int id : s.needShowItemIDs) EXPECT_TRUE(onMap(id)) << id;
            // An empty tag is allowed: such a step simply shows no text.
            if (!s.guideDesTag.empty()) {
                EXPECT_TRUE(strings.HasTag(s.guideDesTag)) << s.guideDesTag;
            }
            EXPECT_EQ(s.NeedShowMoveAnimGuid(), s.moveBeginItemID != 0)
                << "a hand names both of its buildings or neither";
        }
        // If a level ends with step 13, looking up 14 must find nothing in the whole table, not
        // just in that level.
        EXPECT_EQ(GameGuideConfig::Instance().GetGuideLevelData(list.back()->guideID + 1), nullptr);
    }
    // Also catches problems reported while loading the table or the levels that no check above
    // asks about.
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u);
}

}  // namespace
