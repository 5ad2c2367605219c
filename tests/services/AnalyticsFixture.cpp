#include "AnalyticsFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/AppsFlyer.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"

namespace fs = std::filesystem;

std::vector<nlohmann::ordered_json> ReadEventFile(const fs::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(file);
    // With exceptions off, a broken line becomes a discarded value and keeps its place in the
    // list.
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    return out;
}

EventLines Events(const fs::path& file, bool ordered) {
    EventLines out;
    for (auto& j : ReadEventFile(file)) {
        if (j.is_discarded() || !j.contains("name") || !j.contains("params") ||
            !j["time"].is_number_integer()) {
            out.push_back("unreadable line");
            continue;
        }
        // Parsing again into plain json sorts the keys: {"b":1,"a":2} becomes {"a":2,"b":1}.
        const std::string params =
            ordered ? j["params"].dump() : nlohmann::json::parse(j["params"].dump()).dump();
        out.push_back(j["name"].get<std::string>() + " " + params);
    }
    return out;
}

AnalyticsFolder::AnalyticsFolder() {
    ResetStandIns();
    platform::EventLogFile::SetFolder(dir.Path());
}

AnalyticsFolder::~AnalyticsFolder() {
    ResetStandIns();
    platform::EventLogFile::SetFolder({});
}

void AnalyticsFolder::ResetStandIns() {
    platform::FirebaseApp::Reset();
    platform::FirebaseAnalytics::Reset();
    platform::FB::Reset();
    platform::AppsFlyer::Reset();
    platform::FirebaseMessaging::Reset();
}

EventLines AnalyticsFolder::Firebase() const {
    return Events(platform::FirebaseAnalytics::FilePath(), true);
}
EventLines AnalyticsFolder::Facebook() const {
    return Events(platform::FB::FilePath(), false);
}
EventLines AnalyticsFolder::AppsFlyer() const {
    return Events(platform::AppsFlyer::FilePath(), false);
}

void StartSdks(TestWorld& tw) {
    platform::FirebaseApp::CheckAndFixDependenciesAsync({});
    platform::FB::Init();
    tw.Step();
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(platform::FirebaseApp::DependenciesAvailable());
    ASSERT_TRUE(platform::FB::IsInitialized());
}
