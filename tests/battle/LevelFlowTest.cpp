/*
 * Tests the way from level text to a running battle: which level number is played, what the loader
 * keeps or refuses, and in what order the game manager starts and settles a level. The loader's
 * two readers differ in strictness: ParseLevelConfig drops a bad actor, logs it and reads on,
 * while ParseLevelFile refuses the whole text and hands the error back. The flow tests put level
 * text in as a resource override, set LevelID and then call GameReady to load it. StartGame, or
 * the callback handed to the HUD, then sets the battle going.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/GameCameraController.h"
#include "battle/LevelLoader.h"
#include "engine/Camera.h"

namespace {

TEST(LevelLoaderTest, LevelsAboveOneHundredReplayFiftyToNinetyNine) {
    // Above 100 the pairs fit 50 + id % 50: 149 gives 50 + 49 = 99, and 150 goes back to 50, not
    // on to 100. Level 100 itself is still played as it is.
    const std::pair<int, int> cases[] = {{1, 1},    {100, 100}, {101, 51}, {149, 99},
                                         {150, 50}, {199, 99},  {200, 50}};
    for (auto [in, out] : cases) EXPECT_EQ(LevelLoader::FixLevelID(in), out) << in;
}

TEST(GameCameraControllerTest, SizeFollowsTheScreenShapeWithinBounds) {
    // The sizes fit 5.2 scaled by how much taller than 1080x1920 the screen is, held within 5.2
    // and 6.3. 1080x2160 gives 5.2 * 2 / 1.778 = 5.85; 1080x2400 would give 6.5 and stops at 6.3;
    // the squarer and the landscape screens would fall below 5.2 and stay there.
    struct Case {
        int w, h;
        float size;
    } cases[] = {{1080, 1920, 5.2f},
                 {1080, 2400, 6.3f},
                 {1536, 2048, 5.2f},
                 {1920, 1080, 5.2f},
                 {1080, 2160, 5.85f}};
    for (auto c : cases) {
        TestWorld tw;
        tw.engine().screen() = {c.w, c.h, 160};
        // The object is made inactive and switched on only once gameCamera is set, so the
        // controller has its camera by the time it becomes active.
        auto* go = tw.world().CreateGameObject("cam", nullptr, false);
        auto* cam = go->AddComponent<engine::Camera>();
        go->AddComponent<GameCameraController>()->gameCamera = cam;
        go->SetActive(true);
        EXPECT_NEAR(cam->OrthographicSize(), c.size, 1e-4) << c.w << "x" << c.h;
        EXPECT_TRUE(
            tw.Logged(engine::LogType::Log, "GameCameraController width:" + std::to_string(c.w)));
    }
}

TEST(LevelLoaderTest, BadActorsAreSkippedWithALineNamingFileAndActor) {
    TestWorld tw;
    // Only actors 1 and 7 are usable. The others have, in order, a type or group the loader
    // refuses, an id already taken, no level, a text among the coordinates and a null among them.
    const std::string text = R"({"levelID": 9, "levelActorDatas": [
        {"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 10, "actorPos": [0, -2, 0]},
        {"actorID": 2, "actorType": 7, "actorGroupType": 0, "level": 5, "actorPos": [0, 2, 0]},
        {"actorID": 3, "actorType": 0, "actorGroupType": 9, "level": 5, "actorPos": [1, 2, 0]},
        {"actorID": 1, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [2, 2, 0]},
        {"actorID": 5, "actorType": 0, "actorGroupType": 0, "actorPos": [2, 2, 0]},
        {"actorID": 6, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [2, "x", 0]},
        {"actorID": 7, "actorType": 2, "actorGroupType": 2, "level": 5, "actorPos": [-2, 2, 0], "levelMax": 30},
        {"actorID": 8, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [null, 0, 0]}
    ]})";
    auto config = LevelLoader::ParseLevelConfig(text, "Level/9.json");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->levelID, 9);
    ASSERT_EQ(config->levelActorDatas.size(), 2u);
    EXPECT_EQ(config->levelActorDatas[0]->levelMax, 64) << "a missing levelMax means 64";
    EXPECT_EQ(config->levelActorDatas[1]->levelMax, 30);
    // The number after # is the actor's place in the array, counted from 0. It tells entries apart
    // when ids cannot: the second actor 1 is reported as #3.
    for (const char* who : {"actor 2 (#1)", "actor 3 (#2)", "actor 1 (#3)", "actor 5 (#4)",
                            "actor 6 (#5)", "actor 8 (#7)"}) {
        EXPECT_TRUE(
            tw.Logged(engine::LogType::Error, std::string("Level/9.json: ") + who + " skipped"))
            << who;
    }
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "duplicate actorID"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "missing level"));

    // Text that is no level at all gives no config, even from the tolerant reader: cut-off JSON,
    // an object without actors, and a number too large for a double.
    EXPECT_FALSE(
        LevelLoader::ParseLevelConfig("{\"levelID\": 1, \"levelActorDatas\": [", "Level/3.json"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "Level/3.json:1:"));
    EXPECT_FALSE(LevelLoader::ParseLevelConfig(R"({"name": "not a level"})", "Level/4.json"));
    EXPECT_FALSE(LevelLoader::ParseLevelConfig(
        R"({"levelActorDatas": [{"actorPos": [1e999, 0, 0]}]})", "Level/5.json"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "Level/5.json: not usable JSON"));
}

// A value the battle cannot use makes the whole file no level to play: the error names
// the file, the actor and the field, and nothing is logged on the way.
TEST(LevelLoaderTest, AnActorWithAValueOutOfRangeMakesTheFileNoLevel) {
    TestWorld tw;
    const std::string good =
        R"({"actorID": 1, "actorType": 0, "actorGroupType": 1, "level": 10, "actorPos": [0, -2, 0]})";
    // The good actor goes first, so a repeated id is found on the second one, and the tolerant
    // reader has exactly one actor left to keep.
    auto level = [&](const std::string& second) {
        return R"({"levelID": 4, "levelActorDatas": [)" + good + ", " + second + "]}";
    };
    // The fields are added after the usual ones, so a case such as "level": 70 repeats a key that
    // is already there as 5. The cases rely on the later value being the one read.
    auto camp = [](const std::string& fields) {
        return R"({"actorID": 2, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [1, 2, 0])" +
               fields + "}";
    };
    struct Case {
        const char* name;
        std::string actor;
        const char* error;  // nullptr: the level loads
    };
    // Two checks can apply to one value, and the text expected shows which comes first: 100001 is
    // above its levelMax of 100000 too, yet the range error is the one wanted. The position limit
    // holds for each coordinate, not for the distance from the middle: (-1000, 1000) is about 1414
    // away and still loads.
    const Case cases[] = {
        {"power above its cap", camp(R"(, "level": 70, "levelMax": 64)"),
         "field 'level': power 70 is above its levelMax 64"},
        {"power below zero", camp(R"(, "level": -1)"),
         "field 'level': power -1 is outside 0..100000"},
        {"power beyond the largest", camp(R"(, "level": 100001, "levelMax": 100000)"),
         "field 'level': power 100001 is outside"},
        {"power beyond 32 bits", camp(R"(, "level": 99999999999)"),
         "field 'level': 99999999999 does not fit"},
        {"cap below zero", camp(R"(, "levelMax": -4)"),
         "field 'levelMax': -4 is outside 0..100000"},
        {"cap beyond the largest", camp(R"(, "levelMax": 2000000)"),
         "field 'levelMax': 2000000 is outside 0..100000"},
        {"id beyond 32 bits",
         R"({"actorID": 4294967298, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [1, 2, 0]})",
         "field 'actorID': 4294967298 does not fit"},
        {"id below 32 bits",
         R"({"actorID": -2147483649, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [1, 2, 0]})",
         "field 'actorID': -2147483649 does not fit"},
        {"far away", camp(R"(, "actorPos": [1e30, 0, 0])"),
         "field 'actorPos': (1e+30, 0, 0) is farther than 1000"},
        {"too large for a float", camp(R"(, "actorPos": [0, 1e39, 0])"),
         "field 'actorPos': expected finite numbers"},
        {"waits before the start", camp(R"(, "beginWaitTime": -0.5)"),
         "field 'beginWaitTime': -0.5 s is outside"},
        {"waits for ever", camp(R"(, "beginWaitTime": 1e30)"),
         "field 'beginWaitTime': 1e+30 s is outside"},
        {"a text for a number", camp(R"(, "level": "5")"), "field 'level': expected an integer"},
        {"a repeated id",
         R"({"actorID": 1, "actorType": 0, "actorGroupType": 0, "level": 5, "actorPos": [1, 2, 0]})",
         "duplicate actorID"},
        {"at every limit",
         camp(
             R"(, "level": 100000, "levelMax": 100000, "beginWaitTime": 1e6, "actorPos": [-1000, 1000, 0])"),
         nullptr},
        {"a cap of nothing", camp(R"(, "level": 0, "levelMax": 0)"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because the tolerant read at the end of the previous round
        // adds its own lines to this same log.
        const auto linesBefore = tw.log().Lines().size();
        std::string error;
        auto config = LevelLoader::ParseLevelFile(level(c.actor), "my/level.json", error);
        EXPECT_EQ(tw.log().Lines().size(), linesBefore) << "the error is the caller's to show";
        if (!c.error) {
            ASSERT_TRUE(config) << error;
            EXPECT_EQ(config->levelActorDatas.size(), 2u);
            continue;
        }
        EXPECT_FALSE(config);
        // A match at position 0 means the error starts with the file and the actor; the field may
        // stand anywhere after that.
        EXPECT_EQ(error.rfind("my/level.json: actor ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("using the default"), std::string::npos) << error;
        // The level tool reads on past it and keeps the good actor.
        auto tolerant = LevelLoader::ParseLevelConfig(level(c.actor), "my/level.json");
        ASSERT_TRUE(tolerant);
        EXPECT_EQ(tolerant->levelActorDatas.size(), 1u);
    }
    // More actors than a level may hold.
    std::string many = R"({"levelID": 4, "levelActorDatas": [)";
    // The <= makes one actor too many, ids 1 to 1001 for a limit of 1000. The ids differ and the
    // level is 0, so that the count is what gets the file refused.
    for (std::size_t i = 0; i <= LevelLimits::MaxActors; ++i)
        many += (i ? ", " : "") + std::string(R"({"actorID": )") + std::to_string(i + 1) +
                R"(, "actorType": 20, "actorGroupType": 0, "level": 0, "actorPos": [0, 0, 0]})";
    many += "]}";
    std::string error;
    EXPECT_FALSE(LevelLoader::ParseLevelFile(many, "big.json", error));
    EXPECT_EQ(error, "big.json: holds 1001 actors; a level may hold at most 1000");
    // The tolerant reader does not cut the list down to the limit; it refuses the file as well.
    EXPECT_FALSE(LevelLoader::ParseLevelConfig(many, "big.json"));
}

TEST_F(BattleTest, ABrokenLevelFileKeepsThePreviousBattlefield) {
    Play({{1, ActorType::Building_Camp, ActorGroupType::Player, 10, 0, -2},
          {2, ActorType::Building_Camp, ActorGroupType::None, 5, 0, 2}},
         2);
    ASSERT_EQ(Actors().NowLevelActors().size(), 2u);
    // The override must be in place before GameReady, which reads the level that LevelID names.
    // When that fails, the two actors of level 2 stay on the field, but the game still goes to
    // Ready for level 3.
    tw.engine().resources().SetOverride("Level/3", "{ not json");
    Levels().LevelID().SetValue(3);
    GameManager::Instance()->GameReady();
    EXPECT_EQ(Actors().NowLevelActors().size(), 2u);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready)
        << "level 3 waits for the ready screen";
}

TEST_F(BattleTest, LevelOneStartsAtOnceAndLaterLevelsWaitForTheStart) {
    Play({{1, ActorType::Building_Camp, ActorGroupType::Player, 10, 0, -2},
          {2, ActorType::Building_Camp, ActorGroupType::None, 5, 0, 2}},
         1);
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Play);
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Playing);

    tw.engine().resources().SetOverride(
        "Level/2", LevelJson(2, {{1, ActorType::Building_Camp, ActorGroupType::Player, 10, 0, -2},
                                 {2, ActorType::Building_Camp, ActorGroupType::None, 5, 0, 2}}));
    Levels().LevelID().SetValue(2);
    GameManager::Instance()->GameReady();
    EXPECT_EQ(GameManager::Instance()->NowGameState(), GameState::Ready);
    EXPECT_EQ(Actor(1)->NowActorState(), ActorState::Pause);
    tw.RunFor(2.0);
    EXPECT_EQ(Actor(1)->ownActorData->level, 10) << "nothing grows before the start";
    // Two seconds have passed in the pause, yet the first step after the start brings one level,
    // 10 to 11, and not two. The next level takes a full second of play again.
    GameManager::Instance()->StartGame();
    tw.Step();
    EXPECT_EQ(Actor(1)->ownActorData->level, 11) << "the growth stamp did not move while paused";
    tw.RunFor(1.0);
    EXPECT_EQ(Actor(1)->ownActorData->level, 12);
}

// The battle's outlets: the HUD it drives and the moments it raises, each at its
// place in the flow, so the screens, ads and analytics hung on them above the
// battle see what the direct calls saw.
TEST_F(BattleTest, TheHudAndTheBattlesMomentsComeAtTheirPlaceInTheFlow) {
    // Stands in for the screens and writes each call into the shared log. It keeps the start
    // callback instead of running it, so the test chooses when the player "presses start" and can
    // look at the order on both sides of it.
    struct RecordingHud : IGameHud {
        std::vector<std::string>* log;
        std::function<void()> start;
        void EnterGameReady(std::function<void()> action) override {
            log->push_back("hud ready");
            start = std::move(action);
        }
        void RefreshGameUI(bool show) override {
            log->push_back(std::string("hud battle ") + (show ? "on" : "off"));
        }
        void RefreshGameReadyUI(bool show) override {
            log->push_back(std::string("hud ready ") + (show ? "on" : "off"));
        }
    };
    std::vector<std::string> log;
    const std::vector<ActorSpec> actors = {
        {1, ActorType::Building_Camp, ActorGroupType::Player, 10, 0, -2},
        {2, ActorType::Building_Camp, ActorGroupType::None, 5, 0, 2}};
    // Winning level 2 moves the number on to 3, and the second GameReady below loads that level,
    // so its text has to be there beforehand.
    tw.engine().resources().SetOverride("Level/3", LevelJson(3, actors));
    Play(actors, 2);
    GameManager* gm = GameManager::Instance();
    RecordingHud hud;
    hud.log = &log;
    // The recorder goes in only after Play has started its battle, so those HUD calls stay out of
    // the log. The real HUD is kept here to be put back at the end, since the recorder is a local.
    IGameHud* screens = gm->gameUIManager;
    gm->gameUIManager = &hud;
    // Read inside the handlers, so a log line shows how far the start had got when the event was
    // raised: OnStartGame comes before the state and the actors change, OnGameStarted after both.
    auto state = [&] {
        return std::string(gm->NowGameState() == GameState::Play ? " play" : " not play") +
               (Actor(1)->NowActorState() == ActorState::Playing ? " moving" : " still");
    };
    gm->OnStartGame.Add(
        [&](int level) { log.push_back("start " + std::to_string(level) + state()); });
    gm->OnGameStarted.Add(
        [&](int level) { log.push_back("started " + std::to_string(level) + state()); });
    // "open" shows that a level is decided while the game has not yet gone to Result, so a handler
    // here runs before the result is settled.
    const auto decided = Levels().OnLevelDecided.Add([&](int level, bool won) {
        log.push_back("decided " + std::to_string(level) + (won ? " won" : " lost") +
                      (gm->NowGameState() == GameState::Result ? " settled" : " open"));
    });
    const auto result = Levels().OnLevelResult.Add(
        [&](bool won) { log.push_back(std::string("result ") + (won ? "won" : "lost")); });
    const auto shown = Levels().OnShowResult.Add([&](bool won) {
        log.push_back(std::string("show ") + (won ? "won" : "lost") + " next " +
                      std::to_string(Levels().LevelID().Value()));
    });

    gm->GameReady();
    ASSERT_TRUE(hud.start);
    hud.start();
    EXPECT_EQ(log, (std::vector<std::string>{"hud ready", "start 2 not play still", "hud ready off",
                                             "hud battle on", "started 2 play moving"}));
    log.clear();
    Levels().PassLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"decided 2 won open", "result won"}));
    // A win is shown only after a delay, so there is no "show" line in the check above and it
    // needs this wait. 1.05 s leaves a little room past the second.
    tw.RunFor(1.05);
    EXPECT_EQ(log.back(), "show won next 3") << "a second later, with the level number moved on";
    log.clear();
    gm->GameReady();
    hud.start();
    log.clear();
    // A loss is shown within the call itself, with no time run in between, and the level number
    // stays at 3 for another try.
    Levels().FailLevel();
    EXPECT_EQ(log,
              (std::vector<std::string>{"decided 3 lost open", "result lost", "show lost next 3"}));
    gm->gameUIManager = screens;
    Levels().OnLevelDecided.Remove(decided);
    Levels().OnLevelResult.Remove(result);
    Levels().OnShowResult.Remove(shown);
}

}  // namespace
