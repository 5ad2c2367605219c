/*
 * Plays the settings and language dialogs through their own buttons and checks what each press
 * leaves behind: a stored value, an analytics line, a requested link or a changed label. The
 * fixture first loads the loading scene, which supplies the dialog manager, and then the game
 * scene on a small level 2, so that the dialog can be opened from the ready screen. Links end up
 * in a list instead of leaving the program. The language and the link handler outlive a single
 * test, so both are put back at the end.
 */
#include "screens/SettingDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "app/GameConfig.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/Dialog.h"
#include "framework/LocalizationConfig.h"
#include "framework/LocalizationManager.h"
#include "framework/PlayerDataStorage.h"
#include "framework/Storage.h"
#include "platform/UrlOpener.h"
#include "screens/GameUIManager.h"
#include "screens/LocalizationDialog.h"
#include "services/AnalyticsFixture.h"
#include "widgets/FeelHooks.h"
#include "widgets/ToggleButton.h"

namespace {

using namespace actors;
using Veyloft::Dialog::DialogManager;

// The ready screen of level 2, whose settings button opens the dialog.
class SettingDialogTest : public BattleTest {
protected:
    // The order matters: the dialog manager comes with the loading scene, and the level override
    // and level number must be in place before the game scene builds its level.
    void SetUp() override {
        BattleTest::SetUp();
        StartSdks(tw);
        tw.world().LoadSceneNow("Loading");  // the persistent object with the dialog manager
        tw.Step();
        tw.engine().resources().SetOverride(
            "Level/2", LevelJson(2, {{1, Camp, Player, 30, 0, -2, 30}, {2, Camp, AiA, 10, 0, 2}}));
        Levels().LevelID().SetValue(2);
        tw.world().LoadSceneNow("Game");
        tw.Step();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Returning true reports the link as opened.
        platform::UrlOpener::Install([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        platform::UrlOpener::Install(nullptr);
        // One test switches to German, and the other tests look for English labels, so the
        // language is reset after each of them.
        LocalizationManager::Instance().SetLanguage("en");
    }
    // The game manager holds its UI manager under a more general type, hence the cast to reach the
    // ready screen.
    GameReadyUI* Ready() {
        return dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)->gameReadyUI;
    }
    // Goes through the ready screen's button rather than activating the dialog directly, so the
    // wiring of that button is tested too. The step lets the dialog come up before it is fetched.
    SettingDialog* OpenSettings() {
        engine::Button* button = Ready()->btnSetting;
        EXPECT_TRUE(button->gameObject().activeInHierarchy()) << "the ready screen shows it";
        button->Press();
        tw.Step();
        auto* d = DialogManager::Instance()->GetDialog<SettingDialog>();
        EXPECT_TRUE(d->gameObject().activeSelf());
        return d;
    }
    // Every label under `root` showing exactly `text`.
    static int LabelsShowing(engine::GameObject& root, const std::string& text) {
        std::vector<engine::Text*> labels;
        root.GetComponentsInChildren(labels, true);
        int n = 0;
        for (engine::Text* t : labels) n += t->text == text;
        return n;
    }
    // Returns the matching lines in logged order. Only lines that begin with the name count, so
    // the name may be followed by parameters.
    std::vector<std::string> EventLines(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& e : files.Firebase())
            if (e.rfind(name, 0) == 0) found.push_back(e);
        return found;
    }

    AnalyticsFolder files;
    std::vector<std::string> opened;
};

TEST_F(SettingDialogTest, TheSwitchesShowTheStoredStateAndStoreEachPress) {
    // Each column holds two true values and one false, so pressing every switch once per round
    // turns each one off exactly twice. That is where the totals of 2 at the end come from.
    const struct {
        bool music, sound, vibration;
    } stored[] = {{true, true, true}, {false, true, false}, {true, false, true}};
    std::size_t musicOff = 0, soundOff = 0, vibrateOff = 0;
    for (auto s : stored) {
        // Set as the game sets them: through the audio model and the vibration manager,
        // which keep the stored keys.
        FeelHooks::Switches().SetBgmOpen(s.music);
        FeelHooks::Switches().SetSoundOpen(s.sound);
        FeelHooks::Switches().SetVibrationOpen(s.vibration);
        // Counted only after the starting state is set, so that an off event caused by the setup
        // itself is not taken for one caused by a press.
        const std::size_t music0 = EventLines("MusicOff").size(),
                          sound0 = EventLines("SoundOff").size(),
                          vibrate0 = EventLines("VibrateOff").size();
        SettingDialog* d = OpenSettings();
        EXPECT_EQ(d->_btnMusic->IsOn(), s.music);
        EXPECT_EQ(d->_btnSound->IsOn(), s.sound);
        EXPECT_EQ(d->_btnVibrate->IsOn(), s.vibration);
        // Building the dialog sets its toggles, and that must not write back to the storage or
        // flip a value.
        EXPECT_EQ(PlayerDataStorage::GetBGMOpen(), s.music) << "opening changes nothing";
        EXPECT_EQ(PlayerDataStorage::GetSoundOpen(), s.sound);
        EXPECT_EQ(PlayerDataStorage::GetVibrationOpen(), s.vibration);
        d->_btnMusic->button->Press();
        d->_btnSound->button->Press();
        d->_btnVibrate->button->Press();
        // The default is the old value, so a key that was never written returns s.music and fails
        // the comparison with !s.music.
        EXPECT_EQ(Storage::Instance().GetBool("BGMOpenKey", s.music), !s.music);
        EXPECT_EQ(Storage::Instance().GetBool("SoundOpenKey", s.sound), !s.sound);
        EXPECT_EQ(Storage::Instance().GetBool("VibrationOpenKey", s.vibration), !s.vibration);
        musicOff += EventLines("MusicOff").size() - music0;
        soundOff += EventLines("SoundOff").size() - sound0;
        vibrateOff += EventLines("VibrateOff").size() - vibrate0;
        d->_closeButton->Press();
        // Gives the closing time to finish, so that the next round opens the dialog from a closed
        // state.
        tw.RunFor(1);
        EXPECT_FALSE(d->gameObject().activeSelf());
    }
    // Each switch was pressed from on to off twice and from off to on once.
    EXPECT_EQ(musicOff, 2u);
    EXPECT_EQ(soundOff, 2u);
    EXPECT_EQ(vibrateOff, 2u);
}

TEST_F(SettingDialogTest, MailAndPagesGoThroughTheUrlOpener) {
    SettingDialog* d = OpenSettings();
    const GameConfig& config = GameConfig::Instance();
    d->_btnEmail->Press();
    d->_btnPrivacyPolicy->Press();
    d->_btnSocial->Press();
    // An assert rather than an expect, because the lines below index all three entries.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], EmailHelpler::FeedbackLink(config.SupportEmail, config.FeedbackSubject,
                                                    config.FeedbackBody));
    EXPECT_EQ(opened[0].rfind("mailto:" + config.SupportEmail + "?subject=", 0), 0u);
    // In a mailto link a plus is a literal plus and not a space, so spaces must be written as %20.
    EXPECT_EQ(opened[0].find('+'), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1], config.RULPrivacyPolicy);
    EXPECT_EQ(opened[2], config.SocialPageUrl);
    EXPECT_EQ(opened[2], "https://lineholds.example/community");
    EXPECT_EQ(EventLines("Click_EmailFeedback").size(), 1u);
}

// Escaping works on UTF-8 bytes: the Ü is the two bytes C3 9C and becomes %C3%9C, and a newline
// becomes %0A. The characters - _ . * stay as they are, and an empty subject keeps its "subject="
// part.
TEST_F(SettingDialogTest, FeedbackLinkEscapesSubjectAndBody) {
    const struct {
        const char *subject, *body, *link;
    } cases[] = {
        {"Hi there", "a+b", "mailto:me@x.org?subject=Hi%20there&body=a%2Bb"},
        {"Über", "line\nnext", "mailto:me@x.org?subject=%C3%9Cber&body=line%0Anext"},
        {"", "a-b_c.d*", "mailto:me@x.org?subject=&body=a-b_c.d*"},
    };
    for (auto c : cases)
        EXPECT_EQ(EmailHelpler::FeedbackLink("me@x.org", c.subject, c.body), c.link);
}

// A pick changes every open tagged label before the confirm, and is remembered.
TEST_F(SettingDialogTest, ALanguagePickRelabelsTheOpenScreensAtOnce) {
    SettingDialog* settings = OpenSettings();
    tw.RunFor(0.1);
    EXPECT_EQ(LabelsShowing(settings->gameObject(), "Music"), 1);
    settings->_btnLanguage->Press();
    // Leaves time for the settings dialog to close and the language dialog to take its place.
    tw.RunFor(0.5);
    EXPECT_FALSE(settings->gameObject().activeSelf()) << "the language dialog replaces it";
    auto* d = DialogManager::Instance()->GetDialog<LocalizationDialog>();
    ASSERT_TRUE(d->gameObject().activeSelf());
    // One button per configured language. The assert also guards the use of index 0 below.
    ASSERT_EQ(d->_languageButtons.size(), LocalizationConfig::Instance().LanguageList.size());
    EXPECT_TRUE(d->_languageButtons[0]->Toggle->IsOn()) << "English is current";
    EXPECT_EQ(LabelsShowing(d->gameObject(), "Language"), 1) << "the title";
    LocalizationLanguageButton* german = nullptr;
    for (auto* b : d->_languageButtons)
        if (b->LanguageCode == "de") german = b;
    ASSERT_NE(german, nullptr);
    // The press alone applies the language. The checks up to the confirm show that both dialog and
    // ready screen have changed by then.
    german->Toggle->button->Press();
    EXPECT_EQ(LocalizationManager::Instance().Model().CurrentLanguageCode(), "de");
    EXPECT_EQ(LabelsShowing(d->gameObject(), "Sprache"), 1) << "before the confirm";
    EXPECT_EQ(german->_languageName->color, german->_selectedColor);
    EXPECT_NE(d->_languageButtons[0]->_languageName->color, german->_selectedColor);
    EXPECT_FALSE(d->_languageButtons[0]->Toggle->IsOn());
    // No label with the English text is left, which shows that a screen behind the dialog was
    // relabelled as well.
    EXPECT_EQ(LabelsShowing(Ready()->gameObject(), "Tap to start"), 0) << "the ready screen too";
    d->_btnSelected->Press();
    tw.RunFor(0.5);
    EXPECT_FALSE(d->gameObject().activeSelf());
    EXPECT_EQ(Storage::Instance().GetString("CurrentLangSaveKey", ""), "de");
    // Reopened: the buttons are reused and a confirm without a pick keeps German.
    d->Activate();
    tw.RunFor(0.1);
    EXPECT_EQ(d->_languageButtons.size(), LocalizationConfig::Instance().LanguageList.size());
    // The pointer taken before closing must still be the highlighted button, and the count above
    // must not have grown, so reopening may neither rebuild nor append buttons.
    EXPECT_EQ(german->_languageName->color, german->_selectedColor);
    d->_btnSelected->Press();
    EXPECT_EQ(LocalizationManager::Instance().Model().CurrentLanguageCode(), "de");
}

}  // namespace
