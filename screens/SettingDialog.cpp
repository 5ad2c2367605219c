/*
 * Connects the settings controls to what they change or open, and builds the feedback mail link.
 * While open, the dialog holds one handler per assigned control: opening loads the three toggles
 * from FeelHooks::Switches(), and a change is written straight back there. The link buttons read
 * their targets from GameConfig at the click. Mail text takes two steps, form-style escaping and
 * then the turning of "+" into "%20".
 */
#include "screens/SettingDialog.h"

#include <cstdio>

#include "app/GameConfig.h"
#include "engine/UIControls.h"
#include "platform/UrlOpener.h"
#include "screens/LocalizationDialog.h"
#include "services/StaticModule.h"
#include "widgets/FeelHooks.h"
#include "widgets/ToggleButton.h"

// Works byte by byte, so a UTF-8 "é" (C3 A9) becomes "%C3%A9". The unsigned char matters: a
// negative char would widen to a negative int and print as more than two hex digits.
std::string EmailHelpler::EscapeURL(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '*';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // Room for "%", two hex digits and the closing zero, exactly four.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

namespace {
// Mail programs read "+" literally; the escaped text has no other "+" left.
std::string SpacesAsPercent(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '+') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

// Escaping keeps a "&" in the subject from starting a new field: "A & b+c" becomes "A+%26+b%2Bc",
// then "A%20%26%20b%2Bc". The address goes in as given.
std::string EmailHelpler::FeedbackLink(const std::string& address, const std::string& subject,
                                       const std::string& body) {
    return "mailto:" + address + "?subject=" + SpacesAsPercent(EscapeURL(subject)) +
           "&body=" + SpacesAsPercent(EscapeURL(body));
}

void EmailHelpler::SendFeedbackEmail() {
    const GameConfig& config = GameConfig::Instance();
    platform::UrlOpener::Open(
        FeedbackLink(config.SupportEmail, config.FeedbackSubject, config.FeedbackBody));
}

void SettingDialog::OnEnable() {
    ISettingSwitches& switches = FeelHooks::Switches();
    if (_btnMusic) {
        // The stored state goes in before the handler is added, so setting up the toggle cannot
        // run this handler and write the value back.
        _btnMusic->Reset(switches.IsBgmOpen());
        _music = _btnMusic->OnChange.Add(
            [](bool on, ToggleButton*) { FeelHooks::Switches().SetBgmOpen(on); });
    }
    if (_btnSound) {
        _btnSound->Reset(switches.IsSoundOpen());
        _sound = _btnSound->OnChange.Add(
            [](bool on, ToggleButton*) { FeelHooks::Switches().SetSoundOpen(on); });
    }
    if (_btnVibrate) {
        _btnVibrate->Reset(switches.IsVibrationOpen());
        _vibrate = _btnVibrate->OnChange.Add(
            [](bool on, ToggleButton*) { FeelHooks::Switches().SetVibrationOpen(on); });
    }
    if (_btnPrivacyPolicy)
        _privacy = _btnPrivacyPolicy->onClick.Add(
            [] { platform::UrlOpener::Open(GameConfig::Instance().RULPrivacyPolicy); });
    if (_btnLanguage) _language = _btnLanguage->onClick.Add([this] { OpenLanguage(); });
    if (_btnEmail)
        _email = _btnEmail->onClick.Add([] {
            StaticModule::Click_EmailFeedback();
            EmailHelpler::SendFeedbackEmail();
        });
    if (_btnSocial)
        _social = _btnSocial->onClick.Add(
            [] { platform::UrlOpener::Open(GameConfig::Instance().SocialPageUrl); });
}

// Each id goes back to the event that issued it, so the control pointers must not change while the
// dialog is open. Without the removal, a reopen would add a second set of handlers.
void SettingDialog::OnDisable() {
    if (_btnMusic) _btnMusic->OnChange.Remove(_music);
    if (_btnSound) _btnSound->OnChange.Remove(_sound);
    if (_btnVibrate) _btnVibrate->OnChange.Remove(_vibrate);
    if (_btnPrivacyPolicy) _btnPrivacyPolicy->onClick.Remove(_privacy);
    if (_btnLanguage) _btnLanguage->onClick.Remove(_language);
    if (_btnEmail) _btnEmail->onClick.Remove(_email);
    if (_btnSocial) _btnSocial->onClick.Remove(_social);
}

// The settings close first, and stay closed when there is no dialog manager or it returns no
// language dialog.
void SettingDialog::OpenLanguage() {
    using Veyloft::Dialog::DialogManager;
    Deactivate();
    if (!DialogManager::IsInited()) return;
    if (auto* d = DialogManager::Instance()->GetDialog<LocalizationDialog>()) d->Activate();
}
