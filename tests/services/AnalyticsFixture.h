#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestWorld.h"

// The events one service's file holds, one "name {params}" each.
using EventLines = std::vector<std::string>;

std::vector<nlohmann::ordered_json> ReadEventFile(const std::filesystem::path& file);

// Each line as "name {params}". Firebase keeps its parameters in the order sent;
// the other two services take maps, so theirs are compared by key.
EventLines Events(const std::filesystem::path& file, bool ordered);

// The stand-ins writing into a fresh folder; each case starts from a fresh process's state.
class AnalyticsFolder {
public:
    AnalyticsFolder();
    ~AnalyticsFolder();
    static void ResetStandIns();
    EventLines Firebase() const;
    EventLines Facebook() const;
    EventLines AppsFlyer() const;

    TempDir dir;
};

// What the SDK start-up does before any event: the Firebase check and the Facebook start.
void StartSdks(TestWorld& tw);
