/*
 * Checks the game's settings as read from the shipped assets, as built-in defaults when no asset
 * is found, and with page addresses that must be refused. Each test asks for the instance only
 * after making its own TestWorld, because that world's asset roots decide what is loaded.
 */
#include "app/GameConfig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "TestWorld.h"
#include "framework/LDebug.h"

TEST(GameConfigTest, ShippedAssetsReadWithoutErrors) {
    TestWorld world;
    const GameConfig& config = GameConfig::Instance();
    EXPECT_EQ(config.GetVersionInfo(), std::string("Lineholds\t\n") + LINEHOLDS_VERSION + ".1");
    EXPECT_EQ(config.SupportEmail, "support@lineholds.example");
    EXPECT_EQ(config.FeedbackBody, "Hello Lineholds Team, \n");
    EXPECT_TRUE(LogSwitcher::Instance().Open);
    // Checked after both settings objects have been read, so an error from either would show here.
    EXPECT_EQ(world.log().Count(engine::LogType::Error), 0u);
    EXPECT_FALSE(world.log().Contains("No instance of"));
}

TEST(GameConfigTest, DefaultsNameTheProductWhenTheAssetIsMissing) {
    // Without the source assets the world has no asset root, which forces the defaults and the
    // warning.
    TestWorld world({.useSourceAssets = false});
    const GameConfig& config = GameConfig::Instance();
    EXPECT_TRUE(world.Logged(engine::LogType::Warning,
                             "No instance of GameConfig found, using default values"));
    EXPECT_EQ(config.FeedbackSubject, "Suggestion about Lineholds");
    EXPECT_EQ(config.DebugUserString, "+ab1");
    EXPECT_FALSE(config.DebugObjectsOpen);
}

// The pages the settings open must be web addresses: anything else is replaced by the
// game's own page, with one line naming the field.
TEST(GameConfigTest, PagesThatAreNoWebAddressFallBackToTheGamesOwn) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://lineholds.example/community", true},
        {"http://lineholds.example", true},
        {"ftp://lineholds.example/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"https://lineholds.example/a b", false},
        {"https://lineholds.example/\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameConfig::IsWebAddress(c.url), c.ok) << c.url;
        TestWorld world;
        nlohmann::json asset = {{"SocialPageUrl", c.url}, {"RULPrivacyPolicy", c.url}};
        // The override has to be in place and the loaded settings dropped before the next
        // Instance(), or it would return values read earlier.
        world.engine().resources().SetOverride("GameConfig", asset.dump());
        GameConfig::Unload();
        const GameConfig& config = GameConfig::Instance();
        EXPECT_EQ(config.SocialPageUrl, c.ok ? c.url : "https://lineholds.example/community");
        EXPECT_EQ(config.RULPrivacyPolicy, c.ok ? c.url : "https://lineholds.example/privacy");
        // The error line must appear exactly when the address is refused, so an accepted one must
        // not log it.
        EXPECT_EQ(world.Logged(engine::LogType::Error, "GameConfig.json: SocialPageUrl"), !c.ok)
            << c.url;
    }
    // Well formed but 2058 characters long (18 + 2040), so it is refused for its length alone.
    EXPECT_FALSE(GameConfig::IsWebAddress("https://x.example/" + std::string(2040, 'a')));
}
