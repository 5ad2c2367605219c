/*
 * Builds the default texts and the version line, and puts the defaults back for configured page
 * addresses that fail a check of their form.
 */
#include "app/GameConfig.h"

#include "BuildInfo.h"
#include "engine/Engine.h"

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

bool GameConfig::IsWebAddress(const std::string& url) {
    if (url.size() > 2048) return false;
    std::size_t host = 0;
    if (url.rfind("https://", 0) == 0)
        host = 8;
    else if (url.rfind("http://", 0) == 0)
        host = 7;
    else
        return false;
    if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#')
        return false;
    // Taken as unsigned, UTF-8 bytes from 0x80 up pass; as negative signed values they would fall
    // below the space and be rejected.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

void GameConfig::HandleOnEnable() {
    const GameConfig defaults;
    const struct {
        const char* field;
        // A reference to the member, so assigning the fallback below changes this configuration
        // itself.
        std::string& value;
        const std::string& fallback;
    } pages[] = {{"RULPrivacyPolicy", RULPrivacyPolicy, defaults.RULPrivacyPolicy},
                 {"SocialPageUrl", SocialPageUrl, defaults.SocialPageUrl}};
    for (const auto& page : pages) {
        if (IsWebAddress(page.value)) continue;
        engine::Engine::Get().log().Write(
            engine::LogType::Error,
            "GameConfig.json: " + std::string(page.field) + ": \"" + page.value.substr(0, 80) +
                "\" is not an http:// or https:// address; using " + page.fallback);
        page.value = page.fallback;
    }
}
