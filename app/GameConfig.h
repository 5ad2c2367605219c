#pragma once
#include <string>

#include "framework/ScriptableSingleton.h"

// Fixed texts and switches of the game, from the configuration asset "GameConfig".
class GameConfig : public ScriptableSingleton<GameConfig> {
public:
    GameConfig();

    std::string RULPrivacyPolicy = "https://lineholds.example/privacy";
    // The game's own community page, opened by the settings' "Follow us".
    std::string SocialPageUrl = "https://lineholds.example/community";
    std::string SupportEmail;
    std::string FeedbackSubject;
    std::string FeedbackBody;
    std::string BundleVersionCode = "1";
    // Appended to the device id when the stub user service logs a guest in.
    std::string DebugUserString = "+ab1";
    bool DebugObjectsOpen = false;

    // "Lineholds\t\n0.1.0.1": product name, then the platform (on Android only), the
    // application version and the build number.
    std::string GetVersionInfo() const;

    // An http:// or https:// address with a host, at most 2048 characters, no spaces or
    // control characters: what the URL opener may be handed.
    static bool IsWebAddress(const std::string& url);
    // Pages that are no web address go back to their defaults, one line each.
    void HandleOnEnable() override;

    template <class IO>
    void Fields(IO& io) {
        io.Field("RULPrivacyPolicy", RULPrivacyPolicy);
        io.Field("SocialPageUrl", SocialPageUrl);
        io.Field("SupportEmail", SupportEmail);
        io.Field("FeedbackSubject", FeedbackSubject);
        io.Field("FeedbackBody", FeedbackBody);
        io.Field("BundleVersionCode", BundleVersionCode);
        io.Field("DebugUserString", DebugUserString);
        io.Field("DebugObjectsOpen", DebugObjectsOpen);
    }
};
