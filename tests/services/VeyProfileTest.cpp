/*
 * Exercises a key/value profile kept as one JSON text, where a value's type is worked out from the
 * text and not stored with it. Static calls change the shared profile and hand the whole new text
 * to an uploader, while VeyProfileUnit parses a given text by itself, as a restart would. The
 * fixture builds a fresh TestWorld for each test, which also answers what was logged.
 */
#include "services/VeyProfile.h"

#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {
class VeyProfileTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(VeyProfileTest, ANewInstallationIsNotInitialised) {
    EXPECT_FALSE(VeyProfile::IsInit());
    EXPECT_EQ(VeyProfile::LocalJson(), R"({"init":false})");
}

TEST_F(VeyProfileTest, ValuesReadBackByTheirTextsType) {
    std::vector<std::string> uploads;
    VeyProfile::SetUploader([&](const std::string& text) { uploads.push_back(text); });
    VeyProfile::Set<std::int32_t>("coins", 5);
    EXPECT_EQ(VeyProfile::Get<std::int32_t>("coins", 0), 5);
    // The caller's default of true serves a missing key only; a key holding another type gives
    // false and logs an error.
    EXPECT_EQ(VeyProfile::Get<bool>("coins", true), false) << "a wrong type gives the zero value";
    EXPECT_TRUE(world.Logged(engine::LogType::Error, "Parse error. check type"));
    EXPECT_EQ(VeyProfile::Get<std::int32_t>("missing", 7), 7);
    EXPECT_TRUE(
        world.Logged(engine::LogType::Warning, "You use key:missing get profile is not exist"));
    VeyProfile::Set<std::string>("name", "12");
    VeyProfile::Set<float>("speed", 2.0f);
    VeyProfile::Set<float>("rate", 2.5f);
    ASSERT_EQ(uploads.size(), 4u);
    // Texts go in without quotes and 2.0f is written as 2, so after a reload "name" and "speed"
    // are both integers.
    EXPECT_EQ(uploads.back(), R"({"init":false,"coins":5,"name":12,"speed":2,"rate":2.5})");
    // What a restart reads back from the same text.
    const VeyProfileUnit reloaded(uploads.back());
    EXPECT_EQ(reloaded.Get<std::string>("name", "x"), "");
    EXPECT_EQ(reloaded.Get<std::int32_t>("name", 0), 12);
    EXPECT_EQ(reloaded.Get<std::int32_t>("speed", 0), 2);
    EXPECT_FLOAT_EQ(reloaded.Get<float>("rate", 0), 2.5f);
}

TEST_F(VeyProfileTest, TextsAreTypedInTheirOrder) {
    const VeyProfileUnit unit(
        R"({"a":"TRUE","b":"-3","c":"1.5","d":"hello","e":true,"f":null,"g":[1]})");
    const std::vector<VeyProfileUnit::Value> expected = {true, std::int32_t{-3}, 1.5f,
                                                         std::string("hello"), true};
    ASSERT_EQ(unit.KeyToObj.size(), expected.size()) << "null and array members are dropped";
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(unit.KeyToObj[i].second, expected[i]) << i;
    // 2147483648 is one more than the largest std::int32_t, so it becomes a float, which holds
    // this power of two exactly.
    EXPECT_EQ(VeyProfileUnit::JsonToObj("2147483648"), VeyProfileUnit::Value(2147483648.0f))
        << "past 32 bits";
}

TEST_F(VeyProfileTest, ABrokenTextFromOutsideNeverReplacesTheLocalOne) {
    VeyProfile::UpdateLocalJsonData(R"({"init":true,"coins":3})");
    EXPECT_TRUE(VeyProfile::IsInit());
    VeyProfile::UpdateLocalJsonData("{not json");
    VeyProfile::UpdateLocalJsonData("[1,2]");
    EXPECT_EQ(VeyProfile::Get<std::int32_t>("coins", 0), 3);
    EXPECT_EQ(VeyProfile::LocalJson(), R"({"init":true,"coins":3})");
}
}  // namespace
