/*
 * Checks how LocalizedText fills the TextRenderer on its own game object: shortly after
 * activation, again when the language changes, and when its tag is replaced. MakeLabel puts both
 * components on one object with a placeholder text, so a label that has not been written to can be
 * recognised.
 */
#include "framework/LocalizedText.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/Renderers.h"
#include "framework/LocalizationExtention.h"
#include "framework/LocalizationManager.h"

namespace {

class LocalizedTextTest : public ::testing::Test {
protected:
    LocalizedTextTest() { world.Step(); }  // the clock runs from the first frame on

    engine::TextRenderer* MakeLabel(const std::string& tag,
                                    const std::string& text = "placeholder") {
        auto* go = world.world().CreateGameObject("label " + tag);
        auto* label = go->AddComponent<engine::TextRenderer>();
        label->SetText(text);
        go->AddComponent<LocalizedText>(tag);
        return label;
    }
    TestWorld world;
};

// The steps add up to 0.005 and then 0.011 seconds, one on each side of the 0.01 second delay.
TEST_F(LocalizedTextTest, TextArrivesAHundredthOfASecondAfterActivation) {
    auto* label = MakeLabel("play");
    world.Frame();
    EXPECT_EQ(label->Text(), "placeholder");
    world.Step(0.005);
    EXPECT_EQ(label->Text(), "placeholder");
    world.Step(0.006);
    EXPECT_EQ(label->Text(), "Play");
}

// The switch reaches the active label within the call, with no frame in between. The inactive one
// keeps its old text until it is activated and the delay has passed. A tag of spaces never
// replaces the text.
TEST_F(LocalizedTextTest, LanguageSwitchUpdatesActiveLabelsAtOnceAndOthersWhenShownAgain) {
    auto* shown = MakeLabel("play");
    auto* hidden = MakeLabel("next");
    auto* blank = MakeLabel("  ", "kept");
    world.RunFor(0.1);
    hidden->gameObject().SetActive(false);

    LocalizationManager::Instance().SetLanguage("de");
    EXPECT_EQ(shown->Text(), "Spielen");
    EXPECT_EQ(hidden->Text(), "Next");
    EXPECT_EQ(blank->Text(), "kept");

    hidden->gameObject().SetActive(true);
    world.RunFor(0.1);
    EXPECT_EQ(hidden->Text(), "Nächstes");
    EXPECT_EQ(blank->Text(), "kept");
}

// SetTag accepts a renderer or a game object. Without a LocalizedText component the call changes
// nothing.
TEST_F(LocalizedTextTest, ExtensionSetTagRetagsOnlyLocalizedLabels) {
    auto* tagged = MakeLabel("play");
    auto* plain = world.world().CreateGameObject("plain")->AddComponent<engine::TextRenderer>();
    plain->SetText("as set");

    LocalizationExtention::SetTag(*tagged, "restart");
    EXPECT_EQ(tagged->Text(), "Restart");
    EXPECT_EQ(tagged->gameObject().GetComponent<LocalizedText>()->Tag(), "restart");
    LocalizationExtention::SetTag(plain->gameObject(), "restart");
    EXPECT_EQ(plain->Text(), "as set");
}

}  // namespace
