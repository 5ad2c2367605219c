/*
 * Checks a group of config records that loads itself from a JSON asset named after the class. The
 * first Instance() call reads the asset and indexes its records by ID, or falls back to an empty
 * default when there is none. The test world therefore has to exist, and any override has to be
 * set, before that call.
 */
#include "framework/ScriptableConfigGroup.h"

#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

struct RewardConfig : IConfig {
    int Id = 0;
    int Coins = 0;
    int ID() const override { return Id; }
    // Links the JSON field names to the members when a record is read.
    template <class IO>
    void Fields(IO& io) {
        io.Field("ID", Id);
        io.Field("Coins", Coins);
    }
};

struct RewardGroup : ScriptableConfigGroup<RewardConfig, RewardGroup> {
    int created = 0, inited = 0;
    void OnCreate() override { ++created; }
    void OnInit() override { ++inited; }
};

std::size_t CountLines(const engine::LogSink& log, const std::string& fragment) {
    std::size_t n = 0;
    for (auto& l : log.Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

TEST(ScriptableConfigGroupTest, IndexesRecordsByIdFirstWinsAndNullItemsAreSkipped) {
    TestWorld world({.useSourceAssets = false});
    world.engine().resources().SetOverride("RewardGroup", R"({"_configs": [
        {"ID": 3, "Coins": 30}, {"ID": 5, "Coins": 50}, null, {"ID": 3, "Coins": 99}]})");
    auto& group = RewardGroup::Instance();
    EXPECT_EQ(&RewardGroup::Instance(), &group);
    // The list has four items and the null one is dropped, leaving 3. The second record with ID 3
    // still counts here, but lookup gives the first, with 30 coins and not 99.
    ASSERT_EQ(group.All().size(), 3u);
    ASSERT_NE(group.GetConfigByID(3), nullptr);
    EXPECT_EQ(group.GetConfigByID(3)->Coins, 30);
    const RewardConfig* five = nullptr;
    EXPECT_TRUE(group.TryGetConfigByID(5, five));
    EXPECT_EQ(five->Coins, 50);
    EXPECT_FALSE(group.HasConfigByID(4));
    EXPECT_EQ(group.GetConfigByID(4), nullptr);
    EXPECT_EQ(CountLines(world.log(), "RewardGroup config with same ID: 3"), 1u);
    // The number in the message is the item's position counted from zero, so 2 is the third item.
    EXPECT_TRUE(world.Logged(engine::LogType::Error,
                             "ScriptableConfigGroup [RewardGroup]'s 2 item is null."));
    // OnCreate is for the default made without an asset; a loaded group gets OnInit.
    EXPECT_EQ(group.created, 0);
    EXPECT_EQ(group.inited, 1);
}

TEST(ScriptableConfigGroupTest, MissingAssetGivesAnEmptyDefaultWithAWarning) {
    TestWorld world({.useSourceAssets = false});
    auto& group = RewardGroup::Instance();
    EXPECT_TRUE(group.All().empty());
    EXPECT_EQ(group.created, 1);
    EXPECT_TRUE(world.Logged(engine::LogType::Warning,
                             "No instance of RewardGroup found, using default values"));
}

}  // namespace
