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
    engine::Resources res({fs::path(a.Path()) / "missing", a.Path(), b.Path()}, log);

    EXPECT_EQ(res.MainRoot(), fs::path(a.Path()));
    EXPECT_EQ(res.LoadText("Level/1"), R"({"levelID": 1})") << "extension is optional";
    EXPECT_TRUE(res.Exists("Level"));
    EXPECT_FALSE(res.Exists("Level/2"));
    EXPECT_EQ(res.List("Level"), (std::vector<std::string>{"Level/1.json"}));

    for (const char* bad : {"../secret.txt", "Level/../../secret", "/etc/passwd", ""}) {
        EXPECT_FALSE(res.LoadText(bad).has_value()) << bad;
    }
    res.SetOverride("Level/2", "{}");
    EXPECT_EQ(res.LoadText("Level/2"), "{}");
}

TEST(ResourcesTest, JsonSyntaxErrorNamesFileLineAndColumn) {
    engine::LogSink log;
    log.SetEcho(false);
    EXPECT_TRUE(engine::ParseJson(R"({"a": 1})", "ok.json", log).has_value());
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
    for (const auto& r : roots) {
        if (fs::is_directory(r)) existing.push_back(r);
    }
    ASSERT_GE(existing.size(), 2u);
    EXPECT_EQ(existing[0], share);
    EXPECT_EQ(engine::Resources::DefaultRoots("/some/data", bin),
              (std::vector<fs::path>{"/some/data"}));
}
