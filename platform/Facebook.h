#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// Stand-in of the Facebook SDK's start-up and app events. App events go to
// "facebook_app_events.jsonl" in the event folder; while the SDK is not
// initialized they are dropped, as the real SDK refuses them.
class FB {
public:
    static constexpr const char* FileName = "facebook_app_events.jsonl";
    using Value = std::variant<int, std::string>;

    // Completes on the main thread one frame later; from then on IsInitialized
    // holds unless the simulated start-up fails. `onHideUnity` is never called:
    // no Facebook screen ever covers the desktop game.
    static void Init(std::function<void()> onInitComplete = {},
                     std::function<void(bool)> onHideUnity = {});
    static bool IsInitialized();
    // Whether later Init calls succeed; true unless set otherwise.
    static void SetSimulatedInitSuccess(bool success);

    // The answer to a deferred app-link request.
    struct AppLinkResult {
        std::string Error;
        bool Cancelled = false;
        std::string RawResult;  // JSON text; empty for an empty response
    };
    // The link the install came through (--deep-link); empty: none.
    static void SetDeferredAppLink(const std::string& url);
    // Answers on the main thread one frame later.
    static void FetchDeferredAppLinkData(std::function<void(const AppLinkResult&)> callback);

    // Whether app events are kept now; events are dropped otherwise.
    static bool Recording();
    static void LogAppEvent(const std::string& logEvent,
                            std::optional<float> valueToSum = std::nullopt,
                            const std::map<std::string, Value>& parameters = {});

    static std::filesystem::path FilePath();
    // Forgets the run: not initialized, start-up succeeds, no link, file closed.
    static void Reset();
};

}  // namespace platform
