/*
 * Checks how localized text reaches a label: placeholder replacement, lookup by tag, and finding
 * the label on an object. The fixture overrides the English table with two known strings, so
 * results do not depend on the real texts. Label kinds beyond the built-in one are registered with
 * a setter, and the last test goes through that path.
 */
#include "framework/LocalizationExtention.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/Renderers.h"
#include "framework/LocalizationManager.h"

namespace {

// A label kind the extension does not know until it is added, as the UI toolkit's is.
struct PanelLabel : engine::Component {
    std::string caption;
};

class LocalizationExtentionTest : public ::testing::Test {
protected:
    LocalizationExtentionTest() {
        // "#coin" appears twice in the reward text, so replacing just the first occurrence would
        // fail.
        world.engine().resources().SetOverride("strings-en", R"(<Resources>
            <s name="reward" text="Win #coin coins, #coin in all"/>
            <s name="hello" text="Hello"/>
        </Resources>)");
    }
    engine::TextRenderer* MakeLabel(const std::string& name) {
        return world.world().CreateGameObject(name)->AddComponent<engine::TextRenderer>();
    }
    TestWorld world;
};

TEST(SpecialTagReplacerTest, ReplacersApplyInListOrderToEveryOccurrence) {
    struct Case {
        const char* text;
        std::vector<SpecialTagReplacer> replacers;
        const char* expected;
    };
    // Replacers run one after another over the whole text. In the first case "#a" becomes "#b",
    // which the second replacer turns into "x"; with the order swapped, "#b" would remain.
    const Case cases[] = {
        {"#a", {{"#a", "#b"}, {"#b", "x"}}, "x"},
        {"#b", {{"#a", "y"}, {"#b", "#a"}}, "#a"},  // an earlier replacer does not see later output
        {"#a-#a", {{"#a", "#a#a"}}, "#a#a-#a#a"},   // a value holding its own placeholder
        {"ab", {{"", "z"}}, "ab"},                  // an empty placeholder would match everywhere
        {"none", {}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocalizationExtention::ReplaceSpecialTags(c.text, c.replacers), c.expected);
    }
}

TEST_F(LocalizationExtentionTest, LabelAndObjectFormsSetTheTagsText) {
    auto* label = MakeLabel("caption");
    LocalizationExtention::SetLocalizedTextByTag(*label, "hello");
    EXPECT_EQ(label->Text(), "Hello");
    // The object form has to find the label on the object first; the replacers are then applied to
    // the tag's text.
    LocalizationExtention::SetLocalizedTextByTag(label->gameObject(), "reward", {{"#coin", "50"}});
    EXPECT_EQ(label->Text(), "Win 50 coins, 50 in all");
    // A tag without an entry shows a fixed marker in the label instead of keeping the old text.
    LocalizationExtention::SetLocalizedTextByTag(*label, "missing");
    EXPECT_EQ(label->Text(), "(unset tag)");
    // SetText writes the string as given, without treating "{0}" as an argument.
    LocalizationExtention::SetText(*label, "{0} as is");
    EXPECT_EQ(label->Text(), "{0} as is");

    // An object without a label, or a component that is not one, is left alone.
    auto* bare = world.world().CreateGameObject("bare");
    LocalizationExtention::SetLocalizedTextByTag(*bare, "hello");
    // Here a component is passed directly, so its type has to be checked. The warning names both
    // the type and the object, to help find the wrong call.
    auto* sprite = bare->AddComponent<engine::SpriteRenderer>();
    LocalizationExtention::SetText(*sprite, "x");
    EXPECT_TRUE(
        world.Logged(engine::LogType::Warning, "SpriteRenderer on 'bare' is not a text label"));
}

TEST_F(LocalizationExtentionTest, AddedLabelKindsAreFoundOnObjects) {
    // Registers the type along with the way to write its text; the extension needs both to find
    // such a label and to fill it.
    LocalizationExtention::AddLabelKind<PanelLabel>(
        [](PanelLabel& l, const std::string& t) { l.caption = t; });
    auto* go = world.world().CreateGameObject("panel");
    // Added ahead of the label, so FindLabel has to pass over a component that is not a label.
    go->AddComponent<engine::SpriteRenderer>();
    auto* label = go->AddComponent<PanelLabel>();
    EXPECT_EQ(LocalizationExtention::FindLabel(*go), label);
    LocalizationExtention::SetLocalizedTextByTag(*go, "hello");
    EXPECT_EQ(label->caption, "Hello");
}

}  // namespace
