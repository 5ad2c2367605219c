/*
 * Runs the built game as a child process and judges it from outside, by its exit code, printed
 * output, JSON report, screenshots and the settings database it leaves behind. Tests of what is
 * stored start a second run on the same save folder and read its report. Where a run needs a given
 * stored state, the test writes it to the database first, and where it needs a damaged asset, it
 * damages a copy of the asset folder. A store opened by a test must be closed before the game
 * starts, because an open one counts as another game holding the save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "SaveKeys.h"
#include "TestProcess.h"
#include "TestWorld.h"
#include "engine/LogSink.h"
#include "engine/SettingsStore.h"
#include "platform/PngFile.h"

namespace {

// Merged output puts log lines and the report into one string, so callers can search both at once
// but must cut the report out before parsing it. The prefix stands before the program, as with an
// env command that changes its variables.
ProgramRun RunGame(const std::string& args, const std::string& prefix = "") {
    return RunProgram(LINEHOLDS_GAME_BINARY, args, ErrorOutput::Merged, prefix);
}

TEST(GameMainTest, HeadlessWinIsSavedAndTheNextRunPlaysTheNextLevel) {
    TempDir save;
    ProgramRun r = RunGame("--headless --level 1 --autoplay --save " + save.Path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"result\": \"won\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"levelID\": 2"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(save.Path()) / "settings.db"));
    // Without --level the run starts from the stored level. The first win moved it from 1 to 2,
    // and winning again makes this report say 3.
    ProgramRun next = RunGame("--headless --autoplay --save " + save.Path());
    EXPECT_NE(next.out.find("\"levelID\": 3"), std::string::npos) << next.out;
}

// A run that ends in the second between a win and its dialog (as a window closed then
// would) still stores the next level and the win's coins.
TEST(GameMainTest, ARunEndingRightAfterAWinKeepsTheLevelAndTheCoins) {
    TempDir save;
    // Level 1 is won at 7.3 s by the bot on seed 1; its level number moves a second later.
    const std::string logFile = save.Path() + "/game.log";
    // The limit of 7.6 s falls between the win at 7.3 s and the level change about a second later,
    // so the run ends with the win still unstored by the usual path. Another seed or bot timing
    // would move that gap.
    ProgramRun r = RunGame("--headless --level 1 --autoplay --seed 1 --max-seconds 7.6 --save " +
                           save.Path() + " --log-file " + logFile);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The report begins at the first brace that ends its line, and whatever was logged before it
    // is dropped. With exceptions switched off, broken JSON gives a discarded value instead of
    // throwing.
    const auto first = nlohmann::json::parse(r.out.substr(r.out.find("{\n")), nullptr, false);
    ASSERT_EQ(first["result"], "won") << r.out;
    EXPECT_EQ(first["levelID"], 1) << "the report tells the run as it was";
    std::ifstream logIn(logFile);
    const std::string log((std::istreambuf_iterator<char>(logIn)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Closing: kept the win's level and coins"), std::string::npos) << log;
    // A tenth of a second is too short to change anything in the battle, so this run's report
    // shows what the first one stored.
    ProgramRun next = RunGame("--headless --max-seconds 0.1 --save " + save.Path());
    const auto later = nlohmann::json::parse(next.out.substr(next.out.find("{\n")), nullptr, false);
    EXPECT_EQ(later["levelID"], 2) << next.out;
    // The first report was made before the win's 50 coins were added, so the stored total must be
    // that number plus 50: a report of 0 coins means 50 here.
    EXPECT_EQ(later["coins"].get<int>(), first["coins"].get<int>() + 50) << next.out;
}

// A run cut off mid-battle, as a closed window is, keeps the prop it used and the level
// it was on: every such change is stored as it happens.
TEST(GameMainTest, ARunCutOffMidBattleKeepsThePropsUsed) {
    TempDir save;
    const std::string script = save.Path() + "/bomb.json";
    std::ofstream(script) << R"({"steps": [{"at": 1.0, "prop": 101}]})";
    // The bomb goes off at 1 s and the run stops at 2 s, with the battle undecided. What the
    // second run finds must therefore have been stored during play and not at a win or a loss.
    ProgramRun r = RunGame("--headless --level 7 --script " + script + " --max-seconds 2 --save " +
                           save.Path());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto first = nlohmann::json::parse(r.out.substr(r.out.find("{\n")), nullptr, false);
    ASSERT_EQ(first["result"], "none");
    EXPECT_EQ(first["props"]["101"], 1) << "one of the two bombs thrown";
    ProgramRun next = RunGame("--headless --max-seconds 0.1 --save " + save.Path());
    const auto later = nlohmann::json::parse(next.out.substr(next.out.find("{\n")), nullptr, false);
    EXPECT_EQ(later["props"]["101"], 1) << next.out;
    // The first run got level 7 from its flag and this one has no --level, so the number can only
    // come from the save.
    EXPECT_EQ(later["levelID"], 7);
}

TEST(GameMainTest, RemoteSwitchesGivenOnTheCommandLineAreKeptWithTheSave) {
    TempDir save;
    ProgramRun r =
        RunGame("--headless --level 1 --max-seconds 0.1 --save " + save.Path() +
                " --remote-config free_coin_duration=90.7 --remote-config is_open_ios_check=false");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // This run leaves out the switches. It is here to show that a start without them does not put
    // the defaults back over the stored values.
    ProgramRun later = RunGame("--headless --level 1 --max-seconds 0.1 --save " + save.Path());
    ASSERT_EQ(later.exitCode, 0) << later.out;
    engine::LogSink log;
    // Opened only after both runs have ended, since the game and the test cannot hold the same
    // save at once.
    auto store = engine::SqliteSettingsStore::Open(
        std::filesystem::path(save.Path()) / "settings.db", log, "test");
    ASSERT_TRUE(store);
    // The seconds are kept as a whole number with the fraction cut off: 90.7 becomes 90, where
    // rounding would give 91. The boolean switch below is stored as an integer too, with 0 for
    // false.
    EXPECT_EQ(store->GetInt("PersistenceData_System.Int32_RemoteControlSystem_FreeCoinDuration"),
              90);
    EXPECT_EQ(store->GetInt("PersistenceData_System.Boolean_RemoteControlSystem_IsOpenIOSCheck"),
              0);

    const std::pair<const char*, const char*> bad[] = {
        {"free_coin_duration=-5", "--remote-config: free_coin_duration: -5.0 is out of range"},
        {"free_coin_duration=soon",
         "--remote-config: free_coin_duration: expected a number of seconds"},
        {"is_open_ios_check=yes", "--remote-config: is_open_ios_check: expected true or false"},
        {"level=3", "--remote-config: 'level' is not a remote switch"},
        {"=3", "expected KEY=VALUE"},
    };
    // A refused switch ends the program with code 2 before any battle. The message names the key
    // and the reason, except for "=3", which has no key and fails on its form.
    for (auto [arg, message] : bad) {
        ProgramRun refused = RunGame(std::string("--headless --level 1 --remote-config ") + arg);
        EXPECT_EQ(refused.exitCode, 2) << arg;
        EXPECT_NE(refused.out.find(message), std::string::npos) << refused.out;
    }
    EXPECT_NE(RunGame("--help").out.find("RemoteControlSystem_FreeCoinDuration"), std::string::npos)
        << "the key is named";
}

TEST(GameMainTest, BadFlagsAndMissingDataFolderExitWithTwo) {
    TempDir save;
    ProgramRun missing = RunGame("--headless --data /nonexistent/assets --save " + save.Path());
    EXPECT_EQ(missing.exitCode, 2);
    // The message has to name both the folder that was tried and the flag that sets it, so that a
    // user can tell which to correct.
    EXPECT_NE(missing.out.find("/nonexistent/assets"), std::string::npos);
    EXPECT_NE(missing.out.find("--data"), std::string::npos);
    EXPECT_EQ(RunGame("--no-such-flag").exitCode, 2);
    ProgramRun version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("Lineholds"), std::string::npos);
}

TEST(GameMainTest, HeadlessScreenshotsAreTakenAtBattleTimes) {
    TempDir dir;
    const std::string a = dir.Path() + "/a.png", b = dir.Path() + "/b.png";
    // Both shots come from one run, so this also covers a repeated --screenshot-at flag, each with
    // its own time and file.
    ProgramRun r = RunGame(
        "--headless --level 1 --autoplay --max-seconds 3 --window 270x480 --screenshot-at 0.5 " +
        a + " --screenshot-at 2 " + b);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    auto shot = platform::LoadPng(a);
    ASSERT_TRUE(shot) << r.out;
    EXPECT_EQ(shot->Width(), 270);
    EXPECT_EQ(shot->Height(), 480);
    EXPECT_TRUE(platform::LoadPng(b));
    // The player's camp stands at (0, -2.5): a quarter of the way up from the bottom.
    int blue = 0;
    // In a 270x480 picture a quarter of the way up is row 360 and the middle is column 135; the
    // box spans rows 320 to 369 and columns 115 to 154 around that point. A change of window size
    // or camera needs new bounds.
    for (int y = 320; y < 370; ++y) {
        for (int x = 115; x < 155; ++x) {
            const engine::Color c = shot->ColorAt(x, y);
            // Blue is compared with red instead of with a fixed level, so white and grey pixels,
            // whose channels are equal, do not count however bright they are.
            blue += c.b > c.r + 0.3f;
        }
    }
    // The box holds 50 x 40 = 2000 pixels, so just over 2 percent of it has to be blue.
    EXPECT_GT(blue, 40);

    // The run ends at 1 s and never reaches the shot's time of 5 s. The flags themselves are
    // valid, so the exit code is 1 and not the 2 of a refused command line.
    ProgramRun late =
        RunGame("--headless --level 1 --max-seconds 1 --screenshot-at 5 " + dir.Path() + "/c.png");
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.out.find("no screenshot at 5.000 s"), std::string::npos) << late.out;
}

TEST(GameMainTest, PlayWithoutADisplaySaysSoInOneLine) {
    TempDir save;
    // The prefix removes the display variables, so the run finds no display even when the tests
    // are started from a desktop.
    ProgramRun r = RunGame("--save " + save.Path() + " --nosound",
                           "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    // Counting line ends over the merged output makes sure that no library message or second
    // complaint goes along with the one line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// Share of the strip under the top row that is the notice's dark red.
double NoticeRed(const engine::PaintCanvas& shot) {
    // The strip is 28 rows by 500 columns, 14000 pixels, placed for a picture 540 wide. Shots
    // taken with another --window size cannot be measured with it.
    int red = 0, all = 0;
    for (int y = 80; y < 108; ++y) {
        for (int x = 20; x < 520; ++x, ++all) {
            const engine::Color c = shot.ColorAt(x, y);
            // Red must lead both other channels by 0.2: a pixel of 0.5, 0.1, 0.1 counts, while a
            // grey of 0.5 in each channel does not.
            red += c.r > c.g + 0.2f && c.r > c.b + 0.2f;
        }
    }
    // Without the cast this would be an integer division, and 7000 of 14000 would come out as 0
    // instead of 0.5.
    return static_cast<double>(red) / all;
}

// Copies the game's assets to a folder of the test's own, to break one on purpose.
std::string AssetsCopy(const TempDir& dir) {
    const std::string copy = dir.Path() + "/assets";
    // The copy must be recursive because levels and behaviour trees lie in subfolders. It sits
    // inside the caller's TempDir, which has to outlive the runs that use it.
    std::filesystem::copy(LINEHOLDS_SOURCE_ASSETS, copy, std::filesystem::copy_options::recursive);
    return copy;
}

TEST(GameMainTest, ALanguageWhoseFontIsMissingSaysSoOnScreen) {
    TempDir dir;
    const std::string assets = AssetsCopy(dir);
    {
        std::ifstream in(assets + "/LocalizationConfig.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string asked = "wqy-microhei, NotoSansCJK-Regular";
        // Each search starts again from the beginning of the text. The loop ends because the new
        // name does not contain the one searched for.
        for (std::size_t at; (at = text.find(asked)) != std::string::npos;)
            text.replace(at, asked.size(), "NoSuchCjkFont");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the game reads it.
        std::ofstream(assets + "/LocalizationConfig.json", std::ios::trunc) << text;
    }
    const std::string shot = dir.Path() + "/jp.png", fine = dir.Path() + "/en.png";
    ProgramRun r = RunGame("--headless --data " + assets +
                           " --level 2 --language jp --max-seconds 2 --screenshot-at 1 " + shot);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The pattern includes the opening of the list, so the font notice has to be its first entry.
    // It also depends on the report's two-space indentation.
    EXPECT_NE(r.out.find("\"notices\": [\n    \"Texts in jp need the font NoSuchCjkFont\""),
              std::string::npos)
        << r.out;
    auto picture = platform::LoadPng(shot);
    ASSERT_TRUE(picture) << r.out;
    EXPECT_GT(NoticeRed(*picture), 0.5) << "the notice is drawn under the top row";

    // The same damaged assets are used with another language. This shows that the notice follows
    // the language in use and not the mere presence of a missing font in the configuration.
    ProgramRun english =
        RunGame("--headless --data " + assets +
                " --level 2 --language en --max-seconds 2 --screenshot-at 1 " + fine);
    EXPECT_EQ(english.out.find("\"notices\""), std::string::npos) << english.out;
    auto plain = platform::LoadPng(fine);
    ASSERT_TRUE(plain) << english.out;
    EXPECT_LT(NoticeRed(*plain), 0.05) << "no notice when the language's font is there";
}

// A log for stores the test itself holds; it outlives them all.
engine::LogSink& QuietLog() {
    // The sink is set up inside the lambda, so its echo is off before any store can log to it.
    // Being static, it lives until the test program ends.
    static engine::LogSink log = [] {
        engine::LogSink quiet;
        quiet.SetEcho(false);
        return quiet;
    }();
    return log;
}

// Writes values into the settings file of a save folder, as an earlier run (or an
// editor) left them.
void Store(const std::string& saveDir, const std::function<void(engine::SettingsStore&)>& write) {
    // The store is local, so the database is closed on return and the game can then open it. A
    // failed ASSERT leaves only this function; the calling test goes on.
    auto store = engine::SqliteSettingsStore::Open(std::filesystem::path(saveDir) / "settings.db",
                                                   QuietLog(), "t");
    ASSERT_NE(store, nullptr);
    write(*store);
}

nlohmann::json Report(const ProgramRun& r) {
    // Searching for the brace together with its first key keeps a log line that contains a brace
    // from being taken for the report. Without a report the result is a null value, so a change to
    // the key order or indentation would make every caller fail.
    const auto start = r.out.find("{\n  \"result\"");
    return start == std::string::npos ? nlohmann::json()
                                      : nlohmann::json::parse(r.out.substr(start), nullptr, false);
}

TEST(GameMainTest, ATestLevelNeverChangesTheStoredProgress) {
    TempDir save;
    const std::string fixtures = std::string(LINEHOLDS_FIXTURES) + "/battles/";
    // Level 12 and 300 coins differ from the 5 and 6 that the test level reports, so a leak from
    // its run into the save would show.
    Store(save.Path(), [](engine::SettingsStore& s) {
        s.SetInt(LevelKey, 12);
        s.SetInt(CoinKey, 300);
    });
    ProgramRun test = RunGame("--headless --level-file " + fixtures + "win_level.json --script " +
                              fixtures + "win_script.json --save " + save.Path());
    ASSERT_EQ(test.exitCode, 0) << test.out;
    EXPECT_EQ(Report(test)["result"], "won");
    EXPECT_EQ(Report(test)["levelID"], 6)
        << "the test level plays as level 5 and moves on in its own run";
    // With a test level, even --reset-save must leave the stored progress alone. Only the plain
    // run after it can tell, because it reads the save itself.
    ProgramRun reset = RunGame("--headless --level-file " + fixtures +
                               "win_level.json --reset-save --max-seconds 1 --save " + save.Path());
    EXPECT_EQ(reset.exitCode, 0) << reset.out;
    ProgramRun next = RunGame("--headless --max-seconds 1 --save " + save.Path());
    EXPECT_EQ(Report(next)["levelID"], 12) << next.out;
    EXPECT_EQ(Report(next)["coins"], 300);
}

// A stored value the game cannot use is put right once, with one line, and the game
// opens on a playable battlefield.
TEST(GameMainTest, StoredValuesTheGameCannotUseAreReset) {
    TempDir data;
    const std::string assets = AssetsCopy(data);
    // Level 37 is now a number within the range but without a file, while level 38 still has its
    // own and serves as the case that is accepted.
    std::filesystem::remove(assets + "/Level/37.json");
    struct Case {
        const char* name;
        std::function<void(engine::SettingsStore&)> write;
        int level, coins;
        const char* logged;
    };
    // Values are corrected in different ways: a level below 1, without a file or of the wrong type
    // goes back to 1, while one above 1000000 is cut down to that limit and must still give a
    // battlefield.
    const Case cases[] = {
        {"a level below one", [](engine::SettingsStore& s) { s.SetInt(LevelKey, -5); }, 1, 0,
         "level -5 is below 1"},
        {"a level with no file", [](engine::SettingsStore& s) { s.SetInt(LevelKey, 37); }, 1, 0,
         "level 37 has no level file"},
        {"a level beyond the last",
         [](engine::SettingsStore& s) { s.SetInt(LevelKey, 2147483647); }, 1000000, 0,
         "is above 1000000"},
        {"a text for the level", [](engine::SettingsStore& s) { s.SetString(LevelKey, "twelve"); },
         1, 0, "another kind of value"},
        {"coins below nothing",
         [](engine::SettingsStore& s) {
             // Level 4 is valid and has to survive: unusable coins are set to 0 without touching
             // the level stored beside them.
             s.SetInt(LevelKey, 4);
             s.SetInt(CoinKey, -20);
         },
         4, 0, "coins outside"},
        {"a level that is fine",
         [](engine::SettingsStore& s) {
             s.SetInt(LevelKey, 38);
             s.SetInt(CoinKey, 70);
         },
         38, 70, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir save;
        Store(save.Path(), c.write);
        ProgramRun r =
            RunGame("--headless --max-seconds 1 --data " + assets + " --save " + save.Path());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        const nlohmann::json report = Report(r);
        EXPECT_EQ(report["levelID"], c.level) << r.out;
        EXPECT_EQ(report["coins"], c.coins);
        EXPECT_GE(report["actors"].size(), 2u) << "a battlefield to play on";
        std::size_t lines = 0;
        // Counts the complaints by stepping one character past each match. A corrected value must
        // give exactly one and an acceptable value none, so a repeated warning fails as well.
        for (std::size_t at = r.out.find("is not usable"); at != std::string::npos;
             at = r.out.find("is not usable", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.logged ? 1u : 0u) << r.out;
        if (c.logged) {
            EXPECT_NE(r.out.find(c.logged), std::string::npos) << r.out;
        }
        // The second run reads the same save. Its silence shows that the corrected value was
        // written back and not just used in memory.
        ProgramRun again =
            RunGame("--headless --max-seconds 1 --data " + assets + " --save " + save.Path());
        EXPECT_EQ(again.out.find("is not usable"), std::string::npos)
            << "put right for good: " << again.out;
    }
}

// What the player is told about the save stays on screen under the top row.
TEST(GameMainTest, ASaveThatCannotBeUsedSaysSoOnScreen) {
    // The prepare function may return an open store, which the test then holds during the run. A
    // null result means that nothing holds the save and only the file's content matters.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<engine::SettingsStore>(const std::string& saveDir)> prepare;
        const char* notice;
        int level;
    };
    const Case cases[] = {
        {"held by another game",
         [](const std::string& dir) {
             // Store closes the database after writing level 9, and only then is it opened again
             // to be held. The other way round, the test would be locked out by itself.
             Store(dir, [](engine::SettingsStore& s) { s.SetInt(LevelKey, 9); });
             return std::unique_ptr<engine::SettingsStore>(engine::SqliteSettingsStore::Open(
                 std::filesystem::path(dir) / "settings.db", QuietLog(), "t"));
         },
         "Not saving this run: another running game holds the save", 9},
        {"not a database",
         [](const std::string& dir) {
             // The file is not empty but has no SQLite header, so it is moved aside as unreadable
             // and does not take the path of an empty file.
             std::ofstream(dir + "/settings.db") << std::string(5000, '#');
             return std::unique_ptr<engine::SettingsStore>();
         },
         "The save could not be read: moved it to settings.db.corrupt-", 1},
        {"an empty file",
         [](const std::string& dir) {
             std::ofstream(dir + "/settings.db").flush();
             return std::unique_ptr<engine::SettingsStore>();
         },
         "The save file was empty: started anew", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir save, shots;
        // The holder lives to the end of the loop body, past RunGame. Dropping the returned store
        // here would release the save before the game starts.
        auto holder = c.prepare(save.Path());
        const std::string shot = shots.Path() + "/save.png";
        ProgramRun r = RunGame("--headless --max-seconds 2 --screenshot-at 1 " + shot + " --save " +
                               save.Path());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        const nlohmann::json report = Report(r);
        // A save held by another game can still be read, so that run plays the stored level 9. The
        // two unusable files start at level 1.
        EXPECT_EQ(report["levelID"], c.level);
        ASSERT_EQ(report["notices"].size(), 1u) << r.out;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The name of the moved file goes on after "corrupt-" with a part that the test
        // does not fix in advance.
        EXPECT_EQ(report["notices"][0].get<std::string>().rfind(c.notice, 0), 0u)
            << report["notices"][0];
        auto picture = platform::LoadPng(shot);
        ASSERT_TRUE(picture);
        EXPECT_GT(NoticeRed(*picture), 0.5);
    }
}

// A full disk, for real: the save folder is a small tmpfs, filled before the game starts,
// in a mount namespace of the test's own. The run plays on from the stored progress,
// says so once and leaves the file as it was, healthy.
TEST(GameMainTest, AFullDiskSaysSoOnceAndKeepsTheStoredProgress) {
    // Three folders: one where the save is prepared on a normal disk, one as the mount point, and
    // one for the results, which must lie outside the tmpfs because that vanishes with its
    // namespace.
    TempDir save, disk, out;
    Store(save.Path(), [](engine::SettingsStore& s) {
        s.SetInt(LevelKey, 9);
        s.SetInt(CoinKey, 340);
    });
    const std::string mount = "mount -t tmpfs -o size=256k tmpfs " + disk.Path();
    // A trial mount decides whether the test can run here. It disappears when its shell ends, so
    // the script below has to mount again.
    if (RunProgram("unshare", "-m sh -c '" + mount + "'", ErrorOutput::Dropped).exitCode != 0)
        GTEST_SKIP()
            << "no mount namespace with a tmpfs here (unshare -m needs the right to mount)";
    // The game's output goes to a file: what it prints after the disk fills must not need it.
    const std::string script =
        mount + " && cp " + save.Path() + "/settings.db " + disk.Path() +
        "/ && { dd if=/dev/zero of=" + disk.Path() + "/fill bs=4k 2>/dev/null; true; } && " +
        LINEHOLDS_GAME_BINARY + " --headless --level 9 --autoplay --seed 1 --log-saves --save " +
        disk.Path() + " >" + out.Path() + "/report.json 2>" + out.Path() +
        "/err.txt; code=$?; cp " + disk.Path() + "/settings.db* " + out.Path() + "/; exit $code";
    // The shell mounts, copies the save in and fills the rest with dd. As dd ends with an error
    // once the disk is full, "true" keeps the chain going. After the game it copies the database
    // with its side files out and returns the game's own exit code.
    ProgramRun r = RunProgram("unshare", "-m sh -c '" + script + "'");
    std::ifstream errFile(out.Path() + "/err.txt");
    const std::string err{std::istreambuf_iterator<char>(errFile), {}};
    ASSERT_EQ(r.exitCode, 0) << r.out << err;
    std::ifstream reportFile(out.Path() + "/report.json");
    const nlohmann::json report = nlohmann::json::parse(reportFile, nullptr, false);
    ASSERT_TRUE(report.is_object()) << err;
    EXPECT_EQ(report["result"], "won") << "the battle is played all the same";
    ASSERT_EQ(report["notices"].size(), 1u) << report.dump();
    EXPECT_EQ(report["notices"][0], "Not saving this run: the disk is full");
    EXPECT_EQ(err.find("save: saved "), std::string::npos) << "nothing is acknowledged: " << err;
    // The phrase is counted in the error output alone, as the report went to a file of its own and
    // repeats it in its notices.
    std::size_t said = 0;
    for (std::size_t at = err.find("the disk is full"); at != std::string::npos;
         at = err.find("the disk is full", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << "one line says it: " << err;

    // Opening the copied file shows that it is still a readable database, and the values below
    // show that the failed writes left level 9 and 340 coins in place.
    auto kept = engine::SqliteSettingsStore::Open(std::filesystem::path(out.Path()) / "settings.db",
                                                  QuietLog(), "t");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Health(), engine::SettingsHealth::Saving);
    EXPECT_EQ(kept->GetInt(LevelKey), 9);
    EXPECT_EQ(kept->GetInt(CoinKey), 340);
}

// Without a core asset a battle means nothing: the game does not start and says why
// in one line. Other assets keep their defaults and the game plays.
TEST(GameMainTest, ACoreAssetThatCannotBeReadStopsTheGameWithOneMessage) {
    // A null "says" marks an optional asset: the run must then exit with 0 and print a report, and
    // no message is looked for.
    struct Case {
        const char* asset;
        const char* text;  // nullptr: the file is removed
        int exitCode;
        const char* says;
    };
    // The truncated ActorConfig text is 25 characters long, so the parser stops at column 26, just
    // past its end. Changing that text means counting again.
    const Case cases[] = {
        {"ActorConfig", nullptr, 2, "is missing"},
        {"ActorConfig", "{ \"actorBuildingDatas\": [", 2, "is not valid JSON at line 1, column 26"},
        {"ActorConfig", "[1, 2]", 2, "expected a JSON object at the top level"},
        {"ActorPerfabConfig", nullptr, 2, "is missing"},
        {"GoodsConfig", "{\"_configs\": [{\"IntID\": 101, \"Type\": 1, \"Price\": -50}]}", 2,
         "field '_configs[0].Price': -50 is outside 0..1000000"},
        {"PropConfig", "{\"propDatas\": [{\"propID\": 101, \"countDownTime\": 1e9}]}", 2,
         "field 'propDatas[0].countDownTime'"},
        {"BehaviorTrees/CampTree", "{}", 2, "\"root\" task is missing"},
        {"BehaviorTrees/TowerTree", nullptr, 2, "is missing"},
        // Optional: defaults, one line, and the battle plays.
        {"GameConfig", "{ nope", 0, nullptr},
        {"MaxSdkSettings", nullptr, 0, nullptr},
        {"LocalizationConfig", "[]", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asset) + (c.text ? " := " + std::string(c.text) : " removed"));
        TempDir dir, save;
        // Each case damages a fresh copy, so one broken asset cannot hide or cause the failure of
        // the next.
        const std::string assets = AssetsCopy(dir);
        const std::string file = assets + "/" + c.asset + ".json";
        if (c.text) {
            std::ofstream(file, std::ios::trunc) << c.text;
        } else {
            std::filesystem::remove(file);
        }
        ProgramRun r = RunGame("--headless --level 2 --autoplay --max-seconds 3 --data " + assets +
                               " --save " + save.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        if (!c.says) {
            EXPECT_NE(r.out.find("\"result\""), std::string::npos) << r.out;
            continue;
        }
        // The message has to give the full path of the asset that was used, which shows that it
        // came from the --data folder and not from the game's own assets.
        EXPECT_NE(r.out.find("game: cannot start: the core asset " + file + " "), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        std::size_t named = 0;
        // The file name may appear once in the whole output. A loader that logged its own error
        // before the final message would raise the count to 2.
        for (std::size_t at = r.out.find(std::string(c.asset) + ".json"); at != std::string::npos;
             at = r.out.find(std::string(c.asset) + ".json", at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << "one message, no flood: " << r.out;
        EXPECT_EQ(r.out.find("\"result\""), std::string::npos) << "no battle is played";
    }
}

TEST(GameMainTest, BadWindowFontAndShotFlagsSayWhatIsWrong) {
    TempDir dir;
    struct Case {
        std::string args;
        int exitCode;
        const char* mentions;
    };
    // Badly formed flags end with 2. The font flag is well formed but its file does not exist, so
    // that run ends with 1, and the message names a package that provides fonts.
    const Case cases[] = {
        {"--headless --window 540", 2, "WIDTHxHEIGHT"},
        {"--headless --screenshot-at soon x.png", 2, "--screenshot-at"},
        {"--headless --level 1 --screenshot-at 1 " + dir.Path() + "/x.png --font " + dir.Path() +
             "/none.ttf",
         1, "fonts-dejavu-core"},
        {"--help", 0, "--fullscreen"},
    };
    for (const Case& c : cases) {
        ProgramRun r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
    }
    ProgramRun help = RunGame("--help");
    for (const char* flag : {"--window", "--nosound", "--font", "--screenshot-at", "--version"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

}  // namespace

// The loader works through every library the program names and what those name in
// turn; the window's and the network's would make it five times as many as a headless
// battle needs, and its start-up several times slower.
TEST(GameMainTest, TheProgramStartsWithoutTheWindowsOrTheNetworksLibraries) {
    // ldd lists the libraries that the loader would bring in, indirect ones included. A library
    // opened later by the program itself does not appear, so the windowed game may still load one
    // when it needs it.
    ProgramRun r = RunProgram("ldd", LINEHOLDS_GAME_BINARY);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<const char*> notLoaded{"libSDL2", "libcurl", "libX11", "libfreetype", "libpulse"};
    // Linked from their archives, so the loader has only the C library to bind.
    if (LINEHOLDS_STATIC_GAME)
        notLoaded.insert(notLoaded.end(),
                         {"libstdc++", "libgcc_s", "libsqlite3", "libpugixml", "libcrypto"});
    // The names are matched without a version suffix, so "libcurl" is found whatever number
    // follows it in the list.
    for (const char* library : notLoaded)
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " is loaded at start:\n"
                                                          << r.out;
    // A short battle shows that the headless path really runs with the program linked this way,
    // which the list of libraries alone cannot tell.
    ProgramRun run = RunGame("--headless --level 1 --max-seconds 0.1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
}
