/*
 * Checks the parts of the account-server client that work on text alone: building request
 * addresses, wrapping and opening message bodies, and turning a Retry-After header into a delay,
 * plus the login state a new world starts with. The fixture sets the API host and the AES key,
 * both shared by the whole process, before each test and clears them afterwards. The address cases
 * depend on that host, and the envelope cases on wrapping and opening under one key.
 */
#include "services/NetworkManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "services/AES.h"
#include "services/NetworkSetting.h"

namespace {
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configs::apiHost = "http://accounts.test/";
        AES::SetKey("0123456789abcdefghijABCDEFGHIJ!?");
    }
    void TearDown() override {
        Configs::apiHost.clear();
        AES::SetKey("");
    }
    TestWorld world;
};

TEST_F(NetworkManagerTest, UrlsCarryTheGameIdAfterThePathAsListed) {
    // The host ends in a slash and the path is appended as it stands, so /user/info gives two
    // slashes in a row. A real URL leaves the host out. The game id joins with ? or, when the
    // address already has a query such as lang=en, with &.
    const struct {
        const char* url;
        bool isRealUrl;
        const char* expected;
    } cases[] = {
        {"game/config2", false, "http://accounts.test/game/config2?gameId=125"},
        {"/user/info", false, "http://accounts.test//user/info?gameId=125"},
        {"http://ip.test/json?lang=en", true, "http://ip.test/json?lang=en&gameId=125"},
        {"http://ip.test/json", true, "http://ip.test/json?gameId=125"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkManager::BuildUrl(c.url, c.isRealUrl), c.expected) << c.url;
}

TEST_F(NetworkManagerTest, TheEnvelopeWrapsTheCiphertextAndOpensOnlyAGoodOne) {
    EXPECT_EQ(NetworkManager::MakeEnvelope(""), R"({"success":false,"data":""})");
    const std::string body = NetworkManager::MakeEnvelope(R"({"device_id":"d"})");
    const auto envelope = nlohmann::json::parse(body);
    // Looks at the raw text because nlohmann::json sorts keys by default, so the parsed object no
    // longer shows the written order.
    EXPECT_EQ(body.substr(0, 17), R"({"success":false,)") << "fields in their order";
    EXPECT_EQ(AES::Decode(envelope["data"].get<std::string>()), R"({"device_id":"d"})");
    EXPECT_EQ(NetworkManager::OpenEnvelope(body), R"({"device_id":"d"})");
    // Each text fails at a different point: nothing to parse, an array, no data field, data that
    // is a number, and a string that does not decode.
    for (const char* bad : {"", "[]", R"({"success":true})", R"({"data":7})", R"({"data":"@@"})"})
        EXPECT_FALSE(NetworkManager::OpenEnvelope(bad)) << bad;
}

TEST_F(NetworkManagerTest, RetryAfterIsHonouredWithinItsRangeAndCapped) {
    // A 0 is raised to one second, and 61 is cut to the maximum. The twenty-digit value is too
    // large for a 64-bit integer and must still count as too long, not as unreadable. A sign, a
    // fraction or a date falls back to the default.
    const struct {
        const char* header;
        double seconds;
        const char* warning;  // a fragment, or empty for none
    } cases[] = {
        {"", NetworkManager::DefaultRetrySeconds, ""},
        {"0", 1, ""},
        {"7", 7, ""},
        {"60", 60, ""},
        {"61", NetworkManager::MaxRetrySeconds, "Retry-After 61 is above 60 s"},
        {"99999999999999999999", NetworkManager::MaxRetrySeconds, "is above 60 s"},
        {"-1", NetworkManager::DefaultRetrySeconds, "'-1' is not a number of seconds"},
        {"1.5", NetworkManager::DefaultRetrySeconds, "not a number of seconds"},
        {"Wed, 21 Oct 2026 07:28:00 GMT", NetworkManager::DefaultRetrySeconds,
         "not a number of seconds"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to prove that RetryDelay clears the warning when it has nothing to
        // report.
        std::string warning = "left over";
        EXPECT_EQ(NetworkManager::RetryDelay(c.header, warning), c.seconds) << c.header;
        // An empty fragment would be found in any text, so rows without a warning need the exact
        // comparison.
        if (*c.warning)
            EXPECT_NE(warning.find(c.warning), std::string::npos) << c.header << ": " << warning;
        else
            EXPECT_EQ(warning, "") << c.header;
    }
}

TEST_F(NetworkManagerTest, AFreshInstallationHasNoLogin) {
    NetworkManager* network = NetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->isLogin());
    EXPECT_EQ(network->user_token, "");
}
}  // namespace
