// Finding the font, and text through SDL2_ttf (needs DejaVu Sans from fonts-dejavu-core).
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "TestWorld.h"
#include "platform/TtfText.h"

namespace {

// Runs the choice of a font through its order: the flag, then the stored choice, then the default
// files. A missing flag file is an error, while a missing stored file only warns and the search
// goes on.
TEST(FontChoiceTest, MissingFontsSayWhatToDo) {
    TempDir dir;
    const std::string real = dir.Path() + "/Real.ttf";
    std::ofstream(real) << "x";
    // Offers nothing but a path that does not exist, so the flag and the stored choice alone
    // decide each case, whatever fonts the machine has.
    const platform::FontSearch nowhere{{dir.Path() + "/none.ttf"}, false};
    struct Case {
        const char* what;
        std::string flag, stored;
        bool found;
        // Null means that the message is not checked, not that it has to be empty.
        const char* errorMentions;
        const char* warningMentions;
    };
    const Case cases[] = {
        {"flag file missing", dir.Path() + "/gone.ttf", "", false, "gone.ttf", nullptr},
        {"no font at all", "", "", false, "fonts-dejavu-core", nullptr},
        {"stored choice gone, no default", "", dir.Path() + "/old.ttf", false, "fonts-dejavu-core",
         "old.ttf"},
        {"flag wins", real, dir.Path() + "/old.ttf", true, nullptr, nullptr},
        {"stored choice", "", real, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string error, warning;
        auto file = platform::ResolveFont(c.flag, c.stored, error, warning, nowhere);
        EXPECT_EQ(file.has_value(), c.found) << c.what;
        if (c.errorMentions) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.what << ": " << error;
        }
        if (c.warningMentions) {
            EXPECT_NE(warning.find(c.warningMentions), std::string::npos)
                << c.what << ": " << warning;
        }
    }
    std::string error, warning;
    // The first default is missing, so the second is taken.
    const platform::FontSearch fallback{{dir.Path() + "/none.ttf", real}, false};
    EXPECT_EQ(platform::ResolveFont("", "", error, warning, fallback).value_or(""), real);
    // Resolving accepted this file because it exists; its content, a single letter, is refused
    // only when it is opened.
    EXPECT_FALSE(platform::TtfTextRasterizer::Open(real, error)) << "not a font";
    EXPECT_NE(error.find("Real.ttf"), std::string::npos);
}

TEST(TtfTextTest, RunsKeepTheirColoursUnderADarkOutline) {
    std::string error, warning;
    auto file = platform::ResolveFont("", "", error, warning);
    ASSERT_TRUE(file) << error;
    auto text = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(text) << error;
    // Two runs of the same glyphs in different colours, so each colour should fill its own half of
    // the picture.
    auto img = text->Render({{"88", {1, 0, 0, 1}}, {"88", {0, 0, 1, 1}}}, 40, true);
    ASSERT_TRUE(img);
    EXPECT_GE(img->Height(), 40);
    EXPECT_LE(img->Height(), 60);
    int red = 0, blue = 0, dark = 0;
    for (int y = 0; y < img->Height(); ++y) {
        for (int x = 0; x < img->Width(); ++x) {
            const engine::Color c = img->Pixels().ColorAt(x, y);
            if (c.a < 0.5f) continue;
            // Outline pixels count from half opacity on, while the two colours below need nearly
            // full opacity, which keeps blended edges out of their counts.
            dark += c.r < 0.2f && c.g < 0.2f && c.b < 0.25f;
            if (c.a < 0.9f) continue;
            // Adds one only in the left half, so red glyphs drawn on the wrong side would leave
            // the count too low.
            if (c.r > 0.8f && c.b < 0.2f) red += x < img->Width() / 2;
            if (c.b > 0.8f && c.r < 0.2f) blue += x >= img->Width() / 2;
        }
    }
    EXPECT_GT(red, 50) << "the first run is red, on the left";
    EXPECT_GT(blue, 50) << "the second run is blue, on the right";
    EXPECT_GT(dark, 30) << "an outline round the glyphs";
    auto two = text->Render({{"1\n22", {1, 1, 1, 1}}}, 20, false);
    ASSERT_TRUE(two);
    EXPECT_GE(two->Height(), 40) << "two lines";
    // An empty text gives no picture at all, so callers have to expect null.
    EXPECT_FALSE(text->Render({{"", {1, 1, 1, 1}}}, 20, false));
}

// A language's named font is found among the installed ones; a name that is not
// installed keeps the default face. Pictures of texts are redrawn on a change.
TEST(TtfTextTest, NamedFacesAreUsedWhenInstalled) {
    std::string error, warning;
    auto file = platform::ResolveFont("", "", error, warning);
    ASSERT_TRUE(file) << error;
    auto text = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(text) << error;
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/sub");
    // A copy of the default font under another name serves as the installed one, so the test needs
    // no second font. It lies in a subfolder, which the search has to enter.
    std::filesystem::copy_file(*file, dir.Path() + "/sub/Lookalike-Regular.ttf");
    platform::FontSearch search;
    search.folders = {dir.Path()};
    // The key changes with the face, which lets a keeper of rendered texts notice that its
    // pictures are out of date.
    const auto before = text->FaceKey();
    EXPECT_TRUE(text->UseFace("Lookalike-Regular", search));
    EXPECT_EQ(text->File().filename(), "Lookalike-Regular.ttf");
    EXPECT_NE(text->FaceKey(), before);
    EXPECT_TRUE(text->Render({{"Ab", {1, 1, 1, 1}}}, 30, false));
    EXPECT_FALSE(text->UseFace("NotInstalledAnywhere", search));
    EXPECT_EQ(text->File(), *file) << "back to the default face";
    EXPECT_TRUE(text->UseFace("NotInstalledAnywhere, Lookalike-Regular", search))
        << "the first installed of a list";
    EXPECT_EQ(text->File().filename(), "Lookalike-Regular.ttf");
    // Spaces around the names do not count. When the whole list fails, the default returns, even
    // though another face was in use until now.
    EXPECT_FALSE(text->UseFace(" NotInstalledAnywhere ,AlsoMissing ", search));
    EXPECT_EQ(text->File(), *file);
}

// A text the face in use cannot draw is drawn whole with the fallback face when that one
// has every glyph of it (a language's own name in the language dialog); other texts
// keep the face in use.
TEST(TtfTextTest, TextsTheFaceCannotDrawUseTheFallbackFace) {
    std::string error, warning;
    auto file = platform::ResolveFont("", "", error, warning);
    ASSERT_TRUE(file) << error;
    auto text = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(text) << error;
    platform::FontSearch search;
    // A second rasterizer with the Chinese face as its main one; its pictures are the measure for
    // what the fallback should draw.
    auto cjk = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(cjk);
    if (!cjk->UseFace("wqy-microhei, NotoSansCJK-Regular", search))
        GTEST_SKIP() << "no CJK face installed (fonts-wqy-microhei)";
    // A fallback that is not found is refused, so the next picture still shows what the face in
    // use makes of the characters.
    EXPECT_FALSE(text->UseFallbackFace("NotInstalledAnywhere", search));
    const auto boxes = text->Render({{"\u4e2d\u6587", {1, 1, 1, 1}}}, 40, false);
    ASSERT_TRUE(boxes);
    const int plainWidth = boxes->Width();
    ASSERT_TRUE(text->UseFallbackFace("NotInstalledAnywhere, wqy-microhei", search));
    const auto drawn = text->Render({{"\u4e2d\u6587", {1, 1, 1, 1}}}, 40, false);
    const auto own = cjk->Render({{"\u4e2d\u6587", {1, 1, 1, 1}}}, 40, false);
    ASSERT_TRUE(boxes && drawn && own);
    // Equal sizes alone could be chance, so the width before the fallback was set is compared too
    // and has to differ.
    EXPECT_EQ(drawn->Width(), own->Width()) << "drawn with the fallback face";
    EXPECT_EQ(drawn->Height(), own->Height());
    EXPECT_NE(plainWidth, own->Width()) << "not with the face in use";
    // Measuring has to choose the same face as drawing, or a layout would not fit its text.
    EXPECT_FLOAT_EQ(text->MeasureWidth("\u4e2d\u6587", 40, false),
                    cjk->MeasureWidth("\u4e2d\u6587", 40, false));
    // A third rasterizer without a fallback shows how wide the text is in the default face alone.
    auto plain = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(text->MeasureWidth("Deutsch", 40, false), plain->MeasureWidth("Deutsch", 40, false))
        << "what the face has stays in it";
    // Shows that the comparison above means something: the two faces do give this word different
    // widths.
    EXPECT_NE(text->MeasureWidth("Deutsch", 40, false), cjk->MeasureWidth("Deutsch", 40, false));
    // Missing glyphs are those of the face in use; the fallback is not counted in.
    EXPECT_TRUE(text->MissingGlyphs("\u4e2d").size() == 1) << "the face in use is unchanged";
}

// Every language draws all of its string table, and its own name, with the face it
// names: no empty boxes. The Chinese and Japanese face comes from the package the
// play and test commands install (scripts/deps.sh).
TEST(TtfTextTest, EachLanguagesFaceHasAGlyphForEveryCharacterOfItsTable) {
    std::string error, warning;
    auto file = platform::ResolveFont("", "", error, warning);
    ASSERT_TRUE(file) << error;
    auto text = platform::TtfTextRasterizer::Open(*file, error);
    ASSERT_TRUE(text) << error;
    const std::filesystem::path assets = LINEHOLDS_SOURCE_ASSETS;
    std::ifstream configFile(assets / "LocalizationConfig.json");
    const nlohmann::json config = nlohmann::json::parse(configFile);
    ASSERT_GE(config["LanguageList"].size(), 6u);
    for (const auto& language : config["LanguageList"]) {
        // The keys have to match the config file letter for letter, as looking up an absent one in
        // a const object is undefined.
        const std::string code = language["LangaugeCode"], face = language["FontData"]["Font"];
        std::ifstream table(assets / ("strings-" + code + ".xml"), std::ios::binary);
        ASSERT_TRUE(table) << code;
        // The table is taken as raw text, tags and all, which spares parsing it; the language's
        // own name is added because the dialog shows it.
        const std::string all = std::string(std::istreambuf_iterator<char>(table), {}) +
                                language["LanguageName"].get<std::string>();
        const bool installed = text->UseFace(face);
        // A name that is not installed leaves the default face in use, which is acceptable only
        // for the language that asks for DejaVuSans itself.
        ASSERT_TRUE(installed || face == "DejaVuSans")
            << code << ": none of '" << face
            << "' is installed; run scripts/deps.sh test (fonts-wqy-microhei)";
        const std::u32string missing = text->MissingGlyphs(all);
        std::string listed;
        for (char32_t c : missing) listed += " U+" + std::to_string(static_cast<std::uint32_t>(c));
        EXPECT_TRUE(missing.empty()) << code << " with " << text->File() << " lacks" << listed;
    }
    // The measure itself: DejaVu Sans has no Chinese.
    EXPECT_TRUE(text->UseFace(""));
    // The letter has a glyph and the line break needs none, so just the Chinese character remains.
    EXPECT_EQ(text->MissingGlyphs("a\u4e2d\n"), std::u32string(1, U'\u4e2d'));
}

}  // namespace
