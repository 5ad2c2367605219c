#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace platform {

// Stand-in of the AppsFlyer SDK's in-app events: each goes to
// "appsflyer_events.jsonl" in the event folder, values as text as the SDK takes them.
class AppsFlyer {
public:
    static constexpr const char* FileName = "appsflyer_events.jsonl";

    static void sendEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& eventValues);

    static std::filesystem::path FilePath();
    // Closes the file and forgets its warning.
    static void Reset();
};

}  // namespace platform
