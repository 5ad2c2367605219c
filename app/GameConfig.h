#pragma once
#include <string>

#include "framework/ScriptableSingleton.h"

// Fixed texts and switches of the game, from the configuration asset "GameConfig".
class GameConfig : public ScriptableSingleton<GameConfig> {
public:
    GameConfig();

    std::string RULPrivacyPolicy;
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

    template <class IO>
    void Fields(IO& io) {
        io.Field("RULPrivacyPolicy", RULPrivacyPolicy);
        io.Field("SupportEmail", SupportEmail);
        io.Field("FeedbackSubject", FeedbackSubject);
        io.Field("FeedbackBody", FeedbackBody);
        io.Field("BundleVersionCode", BundleVersionCode);
        io.Field("DebugUserString", DebugUserString);
        io.Field("DebugObjectsOpen", DebugObjectsOpen);
    }
};
