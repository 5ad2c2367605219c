#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

// What the attribution SDK calls back with; all on the main thread.
class IAppsFlyerConversionData {
public:
    virtual ~IAppsFlyerConversionData() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

// Stand-in of the AppsFlyer SDK. In-app events go to "appsflyer_events.jsonl" in the
// event folder, values as text as the SDK takes them. The conversion data a started SDK
// answers with is the tester's (a file or a flag); without one the install is organic.
class AppsFlyer {
public:
    static constexpr const char* FileName = "appsflyer_events.jsonl";
    // Stored once the SDK has started on this installation: later starts are no first launch.
    static constexpr const char* LaunchedKey = "AppsFlyer_Launched";

    static void setIsDebug(bool debug);
    static void initSDK(const std::string& devKey, const std::string& appID,
                        IAppsFlyerConversionData* listener);
    // The conversion data reaches the listener one frame later.
    static void startSDK();
    static void setAppInviteOneLinkID(const std::string& oneLinkID);
    // A OneLink address under the invitation template carrying `parameters` (query
    // text, escaped), handed to `onLink` one frame later.
    static void generateUserInviteLink(const std::map<std::string, std::string>& parameters,
                                       std::function<void(const std::string&)> onLink);
    static bool IsStarted();

    // The conversion data of this run, checked: a JSON object whose "af_status" is
    // "Organic" or "Non-organic", "media_source" at most 100 characters and
    // "referrerUID" a user id in digits. False with `error` naming `source` and the field.
    static bool SetConversionData(const std::string& jsonText, const std::string& source,
                                  std::string& error);
    // Builds the data a tester asks for with a media source ("organic" for none).
    static bool SetInstallSource(const std::string& mediaSource, std::string& error);
    // The "is_first_launch" the SDK adds is its own.
    static const std::optional<std::string>& ConversionData();

    // Whether sent events are kept now; events are dropped otherwise.
    static bool Recording();
    static void sendEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& eventValues);

    static std::filesystem::path FilePath();
    // Closes the file and forgets its warning and the run: not started, no data.
    static void Reset();
};

}  // namespace platform
