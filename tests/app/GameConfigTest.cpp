#include "app/GameConfig.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(world.log().Count(engine::LogType::Error), 0u);
    EXPECT_FALSE(world.log().Contains("No instance of"));
}

TEST(GameConfigTest, DefaultsNameTheProductWhenTheAssetIsMissing) {
    TestWorld world({.useSourceAssets = false});
    const GameConfig& config = GameConfig::Instance();
    EXPECT_TRUE(world.Logged(engine::LogType::Warning,
                             "No instance of GameConfig found, using default values"));
    EXPECT_EQ(config.FeedbackSubject, "Suggestion about Lineholds");
    EXPECT_EQ(config.DebugUserString, "+ab1");
    EXPECT_FALSE(config.DebugObjectsOpen);
}
