/*
 * Initializes the Facebook SDK and then asks for deferred app link data, whose outcome is only
 * logged. The steps are chained by callbacks: InitFaceBook passes OnInitComplete to the SDK, which
 * in turn passes HandleResult to the fetch.
 */
#include "services/FacebookManager.h"

#include "engine/Engine.h"
#include "framework/LDebug.h"
#include "platform/Facebook.h"

namespace {
constexpr const char* kFacebookTitle = "Facebook";

// The checks run in order of priority: an error wins over a cancellation, and an empty response is
// reported only if neither applies.
void HandleResult(const platform::FB::AppLinkResult& result) {
    std::string line;
    if (!result.Error.empty()) {
        line = "FetchDeferredAppLinkData HandleResult Error - Check log for details, Error:" +
               result.Error;
    } else if (result.Cancelled) {
        line =
            "FetchDeferredAppLinkData HandleResult Cancelled - Check log for details, RawResult:" +
            result.RawResult;
    } else if (result.RawResult.empty()) {
        line = "FetchDeferredAppLinkData HandleResult Empty Response\n";
    } else {
        line = "FetchDeferredAppLinkData HandleResult Success - Check log for details, RawResult:" +
               result.RawResult;
    }
    LDebug::Log(kFacebookTitle, line);
}
}  // namespace

void FacebookManager::InitFaceBook() {
    // Once the SDK is ready, further calls do nothing, so the link data is not fetched again.
    if (platform::FB::IsInitialized()) return;
    LDebug::Log(kFacebookTitle, "Start init facebook ");
    // While a Facebook screen covers the game, the game stands still.
    platform::FB::Init(OnInitComplete, [](bool isGameShown) {
        engine::Engine::Get().time().SetTimeScale(isGameShown ? 1.f : 0.f);
    });
}

void FacebookManager::OnInitComplete() {
    // The completion callback carries no result, so success is read from the SDK; after a failure
    // no link data is requested.
    if (!platform::FB::IsInitialized()) {
        LDebug::LogError(kFacebookTitle, "Failed to Initialize the Facebook SDK");
        return;
    }
    LDebug::Log(kFacebookTitle, "SDk init success.");
    platform::FB::FetchDeferredAppLinkData(HandleResult);
}
