/*
 * Checks how asset names become files and text: lookup over ordered roots, optional extensions,
 * text overrides, kept JSON documents, syntax error messages and the default root list. The lookup
 * tests build small trees in temporary folders and hand them to a Resources object as roots, so
 * results depend on root order and on what lies in the trees. The JSON tests touch no files and
 * pass the text in directly. Two of the tests also count log lines, to see that a failure was
 * told.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildInfo.h"
#include "TestWorld.h"

namespace fs = std::filesystem;

TEST(ResourcesTest, FindsAssetsByPathAndRefusesPathsOutsideTheRoots) {
    TempDir a, b;
    fs::create_directories(fs::path(a.Path()) / "Level");
    std::ofstream(fs::path(a.Path()) / "Level" / "1.json") << R"({"levelID": 1})";
    std::ofstream(fs::path(b.Path()) / "Level.json") << "{}";
    std::ofstream(fs::path(b.Path()) / "secret.txt") << "no";
    engine::LogSink log;
    log.SetEcho(false);
    // The first root was never created, so it is passed over and MainRoot is the first one that
    // exists.
    engine::Resources res({fs::path(a.Path()) / "missing", a.Path(), b.Path()}, log);

    EXPECT_EQ(res.MainRoot(), fs::path(a.Path()));
    EXPECT_EQ(res.LoadText("Level/1"), R"({"levelID": 1})") << "extension is optional";
    EXPECT_TRUE(res.Exists("Level"));
    EXPECT_FALSE(res.Exists("Level/2"));
    // Listed names run from the root and keep their extension; Level.json, which lies beside the
    // folder and not in it, stays out.
    EXPECT_EQ(res.List("Level"), (std::vector<std::string>{"Level/1.json"}));

    for (const char* bad : {"../secret.txt", "Level/../../secret", "/etc/passwd", ""}) {
        EXPECT_FALSE(res.LoadText(bad).has_value()) << bad;
    }
    // No file backs Level/2, as the Exists check above showed, so the text can come from the
    // override alone.
    res.SetOverride("Level/2", "{}");
    EXPECT_EQ(res.LoadText("Level/2"), "{}");
}

// A name with an extension is looked up as it is, one without also with .json, .xml and
// .txt, in each root in turn (one given with a trailing slash, one that is a file).
TEST(ResourcesTest, NamesResolveWithOrWithoutTheirExtensionInTheFirstRootThatHasThem) {
    TempDir a, b;
    const fs::path ra = a.Path(), rb = b.Path();
    // The parent folders come first, since an ofstream does not create them and would fail
    // silently.
    auto write = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << file.filename().string();
    };
    write(ra / "strings-en.xml");
    write(ra / "notes.txt");
    write(ra / "config.v2");
    write(ra / "config.v2.json");
    write(ra / ".hidden.json");
    write(ra / "Trees" / "Camp.json");
    write(rb / "Trees" / "Camp.xml");
    // Both files fit the bare name Tower in one root; .json is tried before .xml and wins.
    write(rb / "Tower.json");
    write(rb / "Tower.xml");
    write(rb / "only-b");
    fs::create_directories(ra / "Folder.json");
    write(rb / "Folder.json");
    std::ofstream(ra / "plain-file") << "not a folder";
    engine::LogSink log;
    log.SetEcho(false);
    engine::Resources res({ra / "plain-file", ra.string() + "/", rb}, log);
    const struct {
        const char* name;
        std::optional<fs::path> file;
    } cases[] = {
        {"strings-en.xml", ra / "strings-en.xml"},
        {"strings-en", ra / "strings-en.xml"},
        {"notes", ra / "notes.txt"},
        {"config.v2", ra / "config.v2"},   // it has an extension: no .json added
        {".hidden", ra / ".hidden.json"},  // a leading dot is no extension
        {"Trees/Camp", ra / "Trees" / "Camp.json"},
        {"Tower", rb / "Tower.json"},
        {"only-b", rb / "only-b"},
        {"Folder", rb / "Folder.json"},  // a folder is not the asset
        {"Trees/", std::nullopt},
        {"missing", std::nullopt},
        {"Trees/../notes", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = res.Resolve(c.name);
        // ASSERT and not EXPECT, because the comparison below dereferences the result.
        ASSERT_EQ(found.has_value(), c.file.has_value()) << found.value_or("");
        if (c.file) {
            // Both sides are normalised so that the spelling of a root, such as its trailing
            // slash, does not matter.
            EXPECT_EQ(found->lexically_normal(), c.file->lexically_normal());
        }
    }
}

// The same text under a path is parsed once; a changed text, another path or a broken
// text (said each time) is parsed anew.
TEST(ResourcesTest, ParsedJsonIsKeptUntilTheTextUnderItsPathChanges) {
    engine::LogSink log;
    log.SetEcho(false);
    engine::Resources res({}, log);
    const auto first = res.ParseCached("Trees/Camp", R"({"a": 1})", "Trees/Camp.json");
    ASSERT_TRUE(first);
    EXPECT_EQ(res.ParseCached("Trees/Camp", R"({"a": 1})", "Trees/Camp.json"), first);
    // The text equals that of the first document, yet the two must differ: the comparison is by
    // identity, and the path is part of the key.
    const auto other = res.ParseCached("Trees/Tower", R"({"a": 1})", "Trees/Tower.json");
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    const auto changed = res.ParseCached("Trees/Camp", R"({"a": 2})", "Trees/Camp.json");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->at("a"), 2);
    EXPECT_EQ(first->at("a"), 1) << "a document handed out stays as it was";
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(res.ParseCached("Trees/Camp", "{oops", "Trees/Camp.json"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    // The earlier document is still held here, so its address cannot be reused and a different
    // pointer proves a new parse.
    const auto again = res.ParseCached("Trees/Camp", R"({"a": 2})", "Trees/Camp.json");
    ASSERT_TRUE(again);
    EXPECT_NE(again, changed) << "parsed anew after the broken text";
}

TEST(ResourcesTest, JsonSyntaxErrorNamesFileLineAndColumn) {
    engine::LogSink log;
    log.SetEcho(false);
    EXPECT_TRUE(engine::ParseJson(R"({"a": 1})", "ok.json", log).has_value());
    // The stray word starts on the third line after two spaces, hence 3:3 below.
    EXPECT_FALSE(engine::ParseJson("{\n  \"a\": 1,\n  oops\n}", "Level/4.json", log).has_value());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("Level/4.json:3:3"), std::string::npos)
        << log.Lines()[0].text;
}

TEST(ResourcesTest, AnInstalledGameReadsItsInstalledAssetsBeforeTheSourceTree) {
    TempDir prefix;
    const fs::path bin = fs::path(prefix.Path()) / "bin";
    const fs::path share = fs::path(prefix.Path()) / LINEHOLDS_INSTALL_DATADIR;
    fs::create_directories(bin);
    fs::create_directories(share);
    const auto roots = engine::Resources::DefaultRoots("", bin);
    std::vector<fs::path> existing;
    // Candidates that do not exist on this machine are dropped; the order of the rest is kept.
    for (const auto& r : roots) {
        if (fs::is_directory(r)) existing.push_back(r);
    }
    ASSERT_GE(existing.size(), 2u);
    EXPECT_EQ(existing[0], share);
    EXPECT_EQ(engine::Resources::DefaultRoots("/some/data", bin),
              (std::vector<fs::path>{"/some/data"}));
}
