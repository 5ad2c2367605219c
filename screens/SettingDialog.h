#pragma once
#include <string>

#include "engine/Event.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
}  // namespace engine
class ToggleButton;

// Builds the feedback mail's "mailto:" link and hands it to the desktop's mail program.
class EmailHelpler {
public:
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, subject and body
    // URL-escaped with every "+" then made "%20".
    static std::string FeedbackLink(const std::string& address, const std::string& subject,
                                    const std::string& body);
    // Form-style escaping: letters, digits and "-_.*" stay, a space becomes "+", every
    // other byte "%XX".
    static std::string EscapeURL(const std::string& text);
    // The link from the game's configuration, opened through the platform.
    static void SendFeedbackEmail();
};

// The player's switches for music, sound and vibration, and the way to the language
// dialog, the feedback mail, the maker's page and the privacy policy. It keeps no
// state: each switch is stored by its owner.
class SettingDialog : public Veyloft::Dialog::Dialog {
public:
    ToggleButton* _btnMusic = nullptr;
    ToggleButton* _btnSound = nullptr;
    ToggleButton* _btnVibrate = nullptr;
    engine::Button* _btnPrivacyPolicy = nullptr;
    engine::Button* _btnLanguage = nullptr;
    engine::Button* _btnEmail = nullptr;
    engine::Button* _btnSocial = nullptr;

    void Show() { Activate(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OpenLanguage();
    engine::EventId _music = 0, _sound = 0, _vibrate = 0, _privacy = 0, _language = 0, _email = 0,
                    _social = 0;
};
