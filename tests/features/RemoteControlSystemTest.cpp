/*
 * Checks the switches that can be set from outside: their defaults, how a value is converted and
 * stored, and which values are refused. Init has to run before the getters are read, and
 * SetRemoteValue reports a refusal through its return value and an error text that names the
 * source and the key. A second system object stands in for the next start of the game.
 */
#include "features/RemoteControlSystem.h"

#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

TEST(RemoteControlSystemTest, DefaultsUntilAValueComesAndTheValueHoldsForTheNextStart) {
    TestWorld tw;
    RemoteControlSystem remote;
    remote.Init();
    EXPECT_EQ(remote.FreeCoinDuration(), 1800);
    EXPECT_TRUE(remote.IsOpenIOSCheck());
    EXPECT_EQ(remote.WhichLevelCopyUsed(), 0);
    EXPECT_EQ(remote.GetDebugString(), "WhichLevelCopyUsed:0\n");

    std::string error;
    // The fraction is dropped, not rounded: 90.7 becomes 90, not 91.
    ASSERT_TRUE(remote.SetRemoteValue("free_coin_duration", 90.7, "remote", error)) << error;
    ASSERT_TRUE(remote.SetRemoteValue("is_open_ios_check", false, "remote", error)) << error;
    EXPECT_EQ(remote.FreeCoinDuration(), 90) << "cut to whole seconds";
    EXPECT_FALSE(remote.IsOpenIOSCheck());

    // What the next start reads from the same store.
    RemoteControlSystem next;
    // This object received no remote value itself, so 90 and false can come only from the store.
    next.Init();
    EXPECT_EQ(next.FreeCoinDuration(), 90);
    EXPECT_FALSE(next.IsOpenIOSCheck());
}

TEST(RemoteControlSystemTest, AValueOfTheWrongKindOrOutOfRangeIsRefusedAndNamed) {
    TestWorld tw;
    RemoteControlSystem remote;
    remote.Init();
    struct Case {
        const char* key;
        nlohmann::json value;
        const char* error;
    } const cases[] = {
        {"free_coin_duration", -1,
         "remote: free_coin_duration: -1 is out of range (0 to 604800 seconds)"},
        {"free_coin_duration", 604801, "remote: free_coin_duration: 604801 is out of range"},
        {"free_coin_duration", "900", "remote: free_coin_duration: expected a number of seconds"},
        {"is_open_ios_check", 1, "remote: is_open_ios_check: expected true or false"},
        {"which_level_copy_used", 2, "remote: 'which_level_copy_used' is not a remote switch"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(remote.SetRemoteValue(c.key, c.value, "remote", error)) << c.key;
        // Searches for a part of the message, since some rows leave out its end.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(remote.FreeCoinDuration(), 1800) << "nothing was stored";
    EXPECT_TRUE(remote.IsOpenIOSCheck());
    std::string error;
    // The whole seconds decide: 604800.9 is cut to 604800 and fits, while 604801 in the table
    // above is one too many.
    EXPECT_TRUE(remote.SetRemoteValue("free_coin_duration", 604800.9, "remote", error))
        << "the top of the range, cut";
    EXPECT_EQ(remote.FreeCoinDuration(), 604800);
}

}  // namespace
