/*
 * Checks LocalizationModel without the manager: parsed XML is handed to LoadAllText, and the texts
 * are read back through GetTextByTag with arguments filled in. The last test covers the choice of
 * the starting language, where a code already in Storage decides.
 */
#include "framework/LocalizationModel.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "TestWorld.h"
#include "framework/Storage.h"

namespace {

// The caller must keep the returned document in a variable while loading, because the node from
// child() points into it.
pugi::xml_document Parse(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    return doc;
}

// Doubled braces stand for literal ones, so "{{{0}}}" with 7 reads as "{", then 7, then "}",
// giving "{7}". An unknown tag gives the unset text whatever arguments come with it.
TEST(LocalizationModelTest, TextsAreFormattedWithTheirArgumentsAndMissingTagsReadUnset) {
    TestWorld world;
    LocalizationModel model;
    auto doc = Parse(R"(<Resources>
        <s name="count" text="{0} left"/>
        <s name="pair" text="{1} then {0}"/>
        <s name="braces" text="{{{0}}}"/>
        <s name="plain" text="100% {{sure}}"/>
        <s name="digits" text="{0:D2}"/>
    </Resources>)");
    model.LoadAllText(doc.child("Resources"));

    struct Case {
        const char* tag;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"count", {5}, "5 left"},     {"pair", {"a", "b"}, "b then a"}, {"braces", {7}, "{7}"},
        {"plain", {}, "100% {sure}"},  // formatted even without arguments
        {"count", {}, "{0} left"},     // a missing argument stays visible rather than failing
        {"digits", {3}, "03"},        {"absent", {5}, "(unset tag)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(model.GetTextByTag(c.tag, c.args), c.expected);
    }
}

// The second load drops "a" and overwrites "b", leaving one entry: tables are never merged.
TEST(LocalizationModelTest, LoadingReplacesTheWholeTable) {
    TestWorld world;
    LocalizationModel model;
    auto first = Parse(R"(<Resources><s name="a" text="1"/><s name="b" text="2"/></Resources>)");
    auto second = Parse(R"(<Resources><s name="b" text="3"/></Resources>)");
    model.LoadAllText(first.child("Resources"));
    model.LoadAllText(second.child("Resources"));
    EXPECT_EQ(model.TextCount(), 1u);
    EXPECT_EQ(model.GetTextByTag("a"), "(unset tag)");
    EXPECT_EQ(model.GetTextByTag("b"), "3");
}

// The code is stored before the model is built, and the absent log line shows that the device
// language was not reported.
TEST(LocalizationModelTest, StoredCodeWinsOverTheDeviceLanguage) {
    TestWorld world;
    Storage::Instance().SetString("CurrentLangSaveKey", "fr");
    LocalizationModel model;
    EXPECT_EQ(model.CurrentLanguageCode(), "fr");
    EXPECT_FALSE(model.IsUsingEnglish());
    EXPECT_EQ(model.CurrentLangSaveKey(), "CurrentLangSaveKey");
    EXPECT_FALSE(world.Logged(engine::LogType::Log, "systemlanguageName"));
}

}  // namespace
