/*
 * Checks the list of offered languages and the text tables that go with it. The first tests feed
 * the configuration a small JSON override or no asset at all, to pin down lookup, duplicate and
 * fallback behaviour. The last one loads the real tables, compares each with the English one tag
 * by tag, and requires a log without warnings or errors. A helper reduces a text to the set of its
 * argument numbers, so translations may reorder them.
 */
#include "framework/LocalizationConfig.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>

#include "TestWorld.h"
#include "framework/LocalizationConst.h"
#include "framework/LocalizationManager.h"

namespace {

// The argument numbers a text uses ("{0}", "{1:D2}"), literal braces left out.
std::set<int> Placeholders(const std::string& text) {
    // For "{0} of {1:D2}, {{x}}" the result is {0, 1}. Being a set, it ignores order and repeats.
    std::set<int> holes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        // A doubled brace is a literal one. Skipping the second keeps "{{0}}" from being read as
        // argument 0.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        // Digits are gathered from the left, so "{12}" goes 1, then 12. Reading stops at the first
        // other character, which leaves out a format such as ":D2".
        int n = 0;
        std::size_t j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
        // Holds only if at least one digit was read, so "{name}" adds nothing.
        if (j > i + 1) holes.insert(n);
    }
    return holes;
}

TEST(LocalizationConfigTest, LanguagesAreFoundByExactCodeAndTheFirstOfTwoEntriesWins) {
    TestWorld world;
    // "zh" is listed twice on purpose, and the keys must be spelled as the loader reads them,
    // "LangaugeCode" included.
    world.engine().resources().SetOverride("LocalizationConfig", R"({"LanguageList": [
        {"LanguageName": "English", "LangaugeCode": "en"},
        {"LanguageName": "中文", "LangaugeCode": "zh", "FontData": {"Font": "CJK", "FontTextUnitWidth": 1}},
        {"LanguageName": "Chinese again", "LangaugeCode": "zh"}]})");
    const auto& config = LocalizationConfig::Instance();
    ASSERT_NE(config.GetLanguage("zh"), nullptr);
    EXPECT_EQ(config.GetLanguage("zh")->LanguageName, "中文");
    EXPECT_EQ(config.GetLanguage("zh")->FontData.Font, "CJK");
    EXPECT_FLOAT_EQ(config.GetLanguage("zh")->FontData.FontTextUnitWidth, 1.f);
    // The lookup is case-sensitive, and an unknown code gives null, so callers must check the
    // result.
    EXPECT_EQ(config.GetLanguage("ZH"), nullptr);
    EXPECT_EQ(config.GetLanguage("de"), nullptr);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "language code 'zh' is listed twice"));
}

TEST(LocalizationConfigTest, WithoutTheAssetEnglishIsStillOffered) {
    // Turning the source assets off leaves no configuration to load, so the list has to come from
    // the built-in fallback.
    TestWorld world({.useSourceAssets = false});
    ASSERT_EQ(LocalizationConfig::Instance().LanguageList.size(), 1u);
    ASSERT_NE(LocalizationConfig::Instance().GetLanguage("en"), nullptr);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "No instance of LocalizationConfig found"));
}

// Every offered language has a clean table with every tag, translated, and with the
// same arguments as the English text.
TEST(LocalizationConfigTest, ShippedTablesCarryEveryTagWithTheEnglishArguments) {
    TestWorld world;
    const auto& languages = LocalizationConfig::Instance().LanguageList;
    ASSERT_GE(languages.size(), 5u);
    ASSERT_NE(LocalizationConfig::Instance().GetLanguage("zh"), nullptr);

    // Words that some languages share with English ("OK", "Pause", "Start", "Level {0}").
    const std::set<std::string> kSameAsEnglishSomewhere = {"ok",        "pause", "start",
                                                           "vibration", "level", "no"};
    LocalizationModel english, other;
    auto englishTable = LocalizationManager::ReadFormXML("en");
    english.LoadAllText(englishTable.Root(), englishTable.fileName);
    for (const Language& language : languages) {
        SCOPED_TRACE(language.LangaugeCode);
        auto table = LocalizationManager::ReadFormXML(language.LangaugeCode);
        // Fatal on purpose: without the table, the tag checks below would have nothing to read.
        ASSERT_TRUE(table.found);
        other.LoadAllText(table.Root(), table.fileName);
        // Together with the HasTag checks below, the count also catches a table holding tags that
        // are not in the list.
        EXPECT_EQ(other.TextCount(), LocalizationConst::AllTags.size());
        for (const char* tag : LocalizationConst::AllTags) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(other.HasTag(tag));
            const std::string text = other.GetTextByTag(tag);
            EXPECT_FALSE(text.empty());
            // A translation that drops an argument or uses an extra one fails here; one that only
            // changes their order passes.
            EXPECT_EQ(Placeholders(text), Placeholders(english.GetTextByTag(tag)));
            if (language.LangaugeCode != "en" && !kSameAsEnglishSomewhere.count(tag)) {
                EXPECT_NE(text, english.GetTextByTag(tag));
            }
        }
        const bool asian = language.LangaugeCode == "zh" || language.LangaugeCode == "jp";
        // Compares two booleans, so it works both ways: "zh" and "jp" must name exactly this font
        // list, and no other language may.
        EXPECT_EQ(language.FontData.Font == "wqy-microhei, NotoSansCJK-Regular", asian);
        EXPECT_GT(language.FontData.FontTextUnitWidth, 0.f);
        EXPECT_GT(language.FontData.FontTextUnitHeight, 0.f);
    }
    // Covers everything logged since the world was made, so a table that loads with a complaint
    // fails even when all its texts match.
    EXPECT_EQ(world.log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(world.log().Count(engine::LogType::Warning), 0u);
}

}  // namespace
