#include "platform/AppsFlyer.h"

#include <nlohmann/json.hpp>

#include "platform/EventLogFile.h"

namespace platform {

namespace {
EventLogFile& AppsFlyerFile() {
    static EventLogFile file(AppsFlyer::FileName);
    return file;
}
}  // namespace

void AppsFlyer::sendEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& eventValues) {
    if (EventLogFile::Folder().empty()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = eventName;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : eventValues) params[key] = value;
    line["params"] = std::move(params);
    AppsFlyerFile().Append(line);
}

std::filesystem::path AppsFlyer::FilePath() {
    return AppsFlyerFile().Path();
}

void AppsFlyer::Reset() {
    AppsFlyerFile().Reset();
}

}  // namespace platform
