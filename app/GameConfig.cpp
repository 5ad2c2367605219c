#include "app/GameConfig.h"

#include "BuildInfo.h"

GameConfig::GameConfig()
    : FeedbackSubject(std::string("Suggestion about ") + LINEHOLDS_GAME_TITLE),
      FeedbackBody(std::string("Hello ") + LINEHOLDS_GAME_TITLE + " Team, \n") {}

std::string GameConfig::GetVersionInfo() const {
    std::string info = std::string(LINEHOLDS_GAME_TITLE) + "\t\n";
#ifdef __ANDROID__
    info += "Android";
#endif
    return info + LINEHOLDS_VERSION + "." + BundleVersionCode;
}
