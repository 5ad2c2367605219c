/*
 * Runs the LocalizationManager singleton through fresh start, language switch, restart and broken
 * or absent string tables. Each test changes the language or the stored settings, then compares
 * the model's state, the texts read by tag, the code held in Storage under CurrentLangSaveKey, the
 * announced language events and the log lines. LanguageEvents listens for as long as a test runs,
 * and Restart disposes the singleton while Storage keeps its contents, which is how a second start
 * of the game is imitated.
 */
#include "framework/LocalizationManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "framework/LocalizationEvent.h"
#include "framework/Storage.h"

namespace {

// Every language event, with the text of "ok" as a handler saw it.
struct LanguageEvents {
    // The handler reads a text back through the manager while the event is still being raised, so
    // okTexts shows which table was in effect at that moment and not after the switch had
    // returned. It captures this, so the object must stay where it was built.
    LanguageEvents() {
        id = LocalizationEvent::OnLanguageChangedEvent.Add([this](const std::string& code) {
            codes.push_back(code);
            okTexts.push_back(LocalizationManager::Instance().GetTextByTag("ok"));
        });
    }
    // The event outlives this recorder. Without the removal a later language switch would call a
    // handler whose this is gone.
    ~LanguageEvents() { LocalizationEvent::OnLanguageChangedEvent.Remove(id); }
    engine::EventId id = 0;
    std::vector<std::string> codes;
    std::vector<std::string> okTexts;
};

// Replaces the device language lookup for one scope. The destructor puts back nullptr and not the
// function that was there before, so two of these should not be nested. The name is captured by
// value and outlives the constructor argument.
struct ScopedSystemLanguage {
    explicit ScopedSystemLanguage(std::string name) {
        LocalizationModel::SystemLanguageName = [name] { return name; };
    }
    ~ScopedSystemLanguage() { LocalizationModel::SystemLanguageName = nullptr; }
};

// HasKey is asked first so that "nothing stored" stays distinct from a stored empty string, which
// GetString with its "" default would blur.
std::optional<std::string> StoredCode() {
    if (!Storage::Instance().HasKey("CurrentLangSaveKey")) return std::nullopt;
    return Storage::Instance().GetString("CurrentLangSaveKey", "");
}

// A restart of the game as far as localisation goes: the stored settings stay.
LocalizationManager& Restart() {
    // Callers use the reference returned here and not one taken before the Dispose. Event handlers
    // added earlier remain subscribed, so the recorder sees what the new start raises.
    LocalizationManager::Instance().Dispose();
    return LocalizationManager::Instance();
}

class LocalizationManagerTest : public ::testing::Test {
protected:
    // Declared before events, so the world exists before the handler is added and is torn down
    // only after the handler is removed. The extra root adds the string tables of the fixtures.
    TestWorld world{{.extraRoot = std::string(LINEHOLDS_FIXTURES) + "/strings"}};
    LanguageEvents events;
};

// The device language is read and logged, yet it does not decide the language: with nothing stored
// the model starts on "en", raises no event and leaves the storage key absent.
TEST_F(LocalizationManagerTest,
       FreshInstallationStartsInEnglishWhateverTheDeviceSaysAndStoresNothing) {
    ScopedSystemLanguage device("ChineseSimplified");
    auto& manager = LocalizationManager::Instance();
    const auto& model = manager.Model();
    EXPECT_EQ(model.CurrentLanguageCode(), "en");
    EXPECT_TRUE(model.IsUsingEnglish());
    EXPECT_TRUE(model.IsReadSuccess());
    EXPECT_EQ(manager.GetTextByTag("ok"), "OK");
    ASSERT_NE(model.CurrentLanguage(), nullptr);
    EXPECT_EQ(model.CurrentLanguage()->LanguageName, "English");
    EXPECT_FALSE(manager.IsAsianCharactor());
    EXPECT_TRUE(
        world.Logged(engine::LogType::Log, "Current systemlanguageName : ChineseSimplified"));
    EXPECT_TRUE(world.Logged(engine::LogType::Log, "Load data file en success "));
    EXPECT_TRUE(events.codes.empty());
    EXPECT_EQ(StoredCode(), std::nullopt);
}

// Covers one successful switch end to end, then a second start on the stored code. The
// announcement comes after the new table is loaded, otherwise okTexts would hold the English "OK".
TEST_F(LocalizationManagerTest, SwitchLoadsTheTableStoresTheCodeAnnouncesItAndSurvivesARestart) {
    LocalizationManager::Instance().SetLanguage("zh");
    auto& model = LocalizationManager::Instance().Model();
    EXPECT_EQ(model.CurrentLanguageCode(), "zh");
    EXPECT_TRUE(model.IsReadSuccess());
    EXPECT_EQ(StoredCode(), "zh");
    EXPECT_EQ(events.codes, std::vector<std::string>{"zh"});
    EXPECT_EQ(events.okTexts, std::vector<std::string>{"确定"});  // handlers see the new table
    EXPECT_EQ(LocalizationManager::Instance().GetTextByTag("level", {5}), "第5关");
    EXPECT_TRUE(LocalizationManager::Instance().IsAsianCharactor());
    EXPECT_EQ(model.CurrentFontName(), "wqy-microhei, NotoSansCJK-Regular");

    // The line count is taken before the restart so that the loop below looks only at what the
    // second start wrote. With a stored code the device language must not be logged again.
    const auto linesBefore = world.log().Lines().size();
    auto& restarted = Restart();
    EXPECT_EQ(restarted.Model().CurrentLanguageCode(), "zh");
    EXPECT_EQ(restarted.GetTextByTag("ok"), "确定");
    EXPECT_EQ(events.codes.size(), 1u);  // a start-up that finds its table raises nothing
    for (auto i = linesBefore; i < world.log().Lines().size(); ++i)
        EXPECT_EQ(world.log().Lines()[i].text.find("systemlanguageName"), std::string::npos);
}

// A failed load keeps the requested code as current and stored, while the texts come from English.
// The language record is then null and the font name empty, so callers must check CurrentLanguage
// before using it.
TEST_F(LocalizationManagerTest, CodeWithoutATableIsKeptWithEnglishTextsUntilTheNextStart) {
    auto& manager = LocalizationManager::Instance();
    manager.SetLanguage("ko");
    EXPECT_EQ(manager.Model().CurrentLanguageCode(), "ko");
    EXPECT_FALSE(manager.Model().IsReadSuccess());
    EXPECT_EQ(manager.Model().CurrentLanguage(), nullptr);
    EXPECT_EQ(manager.Model().CurrentFontName(), "");
    EXPECT_EQ(manager.GetTextByTag("ok"), "OK");
    EXPECT_EQ(StoredCode(), "ko");
    EXPECT_EQ(events.codes, std::vector<std::string>{"ko"});
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "Load data file ko failed "));

    // Starting on a stored code without a table falls back to English for good, and the
    // handlers of that switch may already use the manager.
    auto& restarted = Restart();
    EXPECT_EQ(restarted.Model().CurrentLanguageCode(), "en");
    // Still false although English texts are served: the flag tells that the table asked for at
    // start-up, "ko", was not read.
    EXPECT_FALSE(restarted.Model().IsReadSuccess());
    EXPECT_EQ(StoredCode(), "en");
    // The first entry comes from SetLanguage("ko"), the second from the fallback during the
    // restart.
    EXPECT_EQ(events.codes, (std::vector<std::string>{"ko", "en"}));
    EXPECT_EQ(events.okTexts.back(), "OK");
}

// Only the file lookup lowers the case: "DE" loads the table "de", while the model goes on
// reporting "DE" exactly as it was passed in.
TEST_F(LocalizationManagerTest, TableNamesUseTheLowerCasedCode) {
    auto& manager = LocalizationManager::Instance();
    manager.SetLanguage("DE");
    EXPECT_TRUE(manager.Model().IsReadSuccess());
    EXPECT_EQ(manager.Model().CurrentLanguageCode(), "DE");
    EXPECT_EQ(manager.GetTextByTag("play"), "Spielen");
    EXPECT_TRUE(world.Logged(engine::LogType::Log, "Load data file de success "));
}

// A table that exists but cannot be used leaves two lines, an error naming the file and the cause
// and the same warning a missing table gives. The switch is still announced and English texts are
// served.
TEST_F(LocalizationManagerTest, BrokenTableLogsItsFileAndCountsAsMissing) {
    struct Case {
        const char* code;
        const char* logged;
    };
    const Case cases[] = {
        {"bad", "strings-bad.xml:5:3: not well-formed XML"},
        {"noroot", "strings-noroot.xml: the root element is <Strings>, not <Resources>"},
        {"empty", "strings-empty.xml:1:1: not well-formed XML"},
    };
    auto& manager = LocalizationManager::Instance();
    // One manager goes through all the cases, so the second and third failures start from an
    // already failed language and must still end on the English texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        manager.SetLanguage(c.code);
        EXPECT_TRUE(world.Logged(engine::LogType::Error, c.logged));
        EXPECT_TRUE(world.Logged(engine::LogType::Warning,
                                 std::string("Load data file ") + c.code + " failed "));
        EXPECT_FALSE(manager.Model().IsReadSuccess());
        EXPECT_EQ(manager.GetTextByTag("ok"), "OK");
        EXPECT_EQ(events.codes.back(), c.code);
    }
}

// Damaged entries cost only themselves: the table counts as read, and each skipped or repeated
// entry is logged with its number in the file.
TEST_F(LocalizationManagerTest, EntriesWithoutBothAttributesAreSkippedAndTheRestIsUsed) {
    auto& manager = LocalizationManager::Instance();
    manager.SetLanguage("partial");
    const auto& model = manager.Model();
    EXPECT_TRUE(model.IsReadSuccess());
    EXPECT_EQ(manager.GetTextByTag("ok"), "Fine");  // the first of a repeated tag
    EXPECT_EQ(manager.GetTextByTag("play"), "Go");  // element names are not examined
    EXPECT_EQ(manager.GetTextByTag("blank"), "");
    EXPECT_EQ(manager.GetTextByTag("lonely"), "(unset tag)");
    // The three are "ok", "play" and "blank". An empty text is a valid entry and differs from a
    // missing tag, while the repeat of "ok" adds nothing.
    EXPECT_EQ(model.TextCount(), 3u);
    EXPECT_TRUE(world.Logged(engine::LogType::Error,
                             "strings-partial.xml: entry 2 <string name=\"lonely\"> has no "
                             "\"text\" attribute; skipped"));
    EXPECT_TRUE(world.Logged(engine::LogType::Error,
                             "strings-partial.xml: entry 3 <string> has no \"name\" attribute"));
    EXPECT_TRUE(world.Logged(
        engine::LogType::Error,
        "strings-partial.xml: entry 4 <string> has neither a \"name\" nor a \"text\" attribute"));
    EXPECT_TRUE(world.Logged(engine::LogType::Warning,
                             "strings-partial.xml: tag 'ok' repeated at entry 5"));
}

// With even the English table absent there is nothing to fall back on, so tags read "(unset tag)".
// The start still raises "en", because its own table was not found, and a later switch must not
// fail either.
TEST(LocalizationManagerWithoutAssetsTest, NoTablesAtAllLeaveEveryTagUnsetWithoutFailing) {
    TestWorld world({.useSourceAssets = false});
    LanguageEvents events;
    auto& manager = LocalizationManager::Instance();
    EXPECT_EQ(manager.Model().CurrentLanguageCode(), "en");
    EXPECT_FALSE(manager.Model().IsReadSuccess());
    EXPECT_EQ(manager.GetTextByTag("ok"), "(unset tag)");
    EXPECT_EQ(events.codes, std::vector<std::string>{"en"});
    EXPECT_TRUE(world.Logged(engine::LogType::Error,
                             "strings-en.xml: the English string table is missing"));
    manager.SetLanguage("zh");
    EXPECT_EQ(manager.GetTextByTag("ok"), "(unset tag)");
}

}  // namespace
