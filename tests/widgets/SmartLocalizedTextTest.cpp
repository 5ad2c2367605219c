/*
 * Checks the font size a label picks for its box and the text it takes from the current language.
 * The size rule is tried alone through a static call with plain numbers, then a real label goes
 * through being enabled, a change of language and a text set by hand. The localization manager is
 * one instance shared by all tests in the process, so the label test chooses its language before
 * it enables anything.
 */
#include "widgets/SmartLocalizedText.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "framework/LocalizationConfig.h"
#include "framework/LocalizationManager.h"

namespace {

// The size is the smaller of width / (characters * 0.6) and height / 1.2, then held between min
// and max. For 20 characters in 300 x 60 that is 25 against 50. With no characters only the height
// counts, which also avoids a division by zero.
TEST(SmartLocalizedTextTest, FitsOneLineNoTallerThanTheBox) {
    const struct {
        float w, h;
        std::size_t n;
        int min, max, size;
    } cases[] = {{300, 60, 20, 10, 80, 25},  // 300 / 12 beats 60 / 1.2
                 {300, 24, 20, 10, 80, 20},  // the height decides
                 {300, 60, 20, 30, 80, 30},  // clamped up
                 {300, 60, 20, 10, 22, 22},  // clamped down
                 {300, 60, 0, 10, 80, 50}};  // an empty text fills the height
    for (auto c : cases)
        EXPECT_EQ(SmartLocalizedText::FitSize(c.w, c.h, c.n, 0.6f, 1.2f, c.min, c.max), c.size)
            << c.w << "x" << c.h << " " << c.n;
}

TEST(SmartLocalizedTextTest, ATaggedLabelFollowsTheLanguageAndFitsItsBox) {
    TestWorld tw;
    LocalizationManager::Instance().SetLanguage("en");
    engine::GameObject* go = engine::CreateUIObject(tw.world(), "Label", nullptr, false);
    go->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {}, {300, 60});
    auto* label = go->AddComponent<SmartLocalizedText>();
    label->Tag_Localized = "music";
    label->UseBestFit = true;
    // Tag and fitting are set while the label is inactive, so the text is already looked up once
    // this call returns.
    go->SetActive(true);
    EXPECT_EQ(label->text, "Music");
    const float english = label->fontSize;
    LocalizationManager::Instance().SetLanguage("de");
    EXPECT_EQ(label->text, "Musik");
    label->SetText("A much longer text than before");
    EXPECT_LT(label->fontSize, english) << "a longer text gets a smaller size";
    // A change of language looks the tag up again and replaces the text set by hand.
    LocalizationManager::Instance().SetLanguage("en");
    EXPECT_EQ(label->text, "Music");
}

}  // namespace
