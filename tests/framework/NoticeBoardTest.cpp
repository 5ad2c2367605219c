// Lasting notices: one line per topic, shown on the strip while any holds.
#include "framework/NoticeBoard.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace {

// Follows the board through the strip that displays it: Set changes the lines, and after the next
// Step the panel's visibility, text and height must agree with them. The panel is hidden whenever
// no topic has a text.
TEST(NoticeBoardTest, OneLinePerTopicAndTheStripShowsThemWhileAnyHolds) {
    TestWorld tw;
    auto& board = NoticeBoard::Instance();
    engine::GameObject* root = engine::CreateUIObject(tw.world(), "Strip", nullptr, false);
    root->AddComponent<engine::Canvas>();
    engine::GameObject* panel = engine::CreateUIObject(tw.world(), "Panel", root);
    engine::GameObject* label = engine::CreateUIObject(tw.world(), "Text", panel);
    panel->GetComponent<engine::RectTransform>()->sizeDelta = {1000, 76};
    auto* strip = root->AddComponent<NoticeStrip>();
    // The strip gets its panel and text before the root is activated, so both are in place when it
    // first runs.
    strip->panel = panel;
    strip->text = label->AddComponent<engine::Text>();
    root->SetActive(true);
    tw.Step();
    EXPECT_FALSE(panel->activeSelf()) << "nothing to say";

    struct Step {
        const char* topic;
        const char* text;
        const char* shown;  // nullptr: the strip is hidden
    };
    // The steps build on each other. Setting "save" a second time replaces its line in place,
    // ahead of "font", and an empty text removes the topic.
    const Step steps[] = {
        {"save", "Not saving: the disk is full", "Not saving: the disk is full"},
        {"font", "Texts in zh need the font wqy-microhei",
         "Not saving: the disk is full\nTexts in zh need the font wqy-microhei"},
        {"save", "Not saving: the save file is read-only",
         "Not saving: the save file is read-only\nTexts in zh need the font wqy-microhei"},
        {"save", "", "Texts in zh need the font wqy-microhei"},
        {"other", "", "Texts in zh need the font wqy-microhei"},
        {"font", "", nullptr},
    };
    for (const Step& s : steps) {
        const auto before = board.Version();
        board.Set(s.topic, s.text);
        tw.Step();
        SCOPED_TRACE(std::string(s.topic) + " := '" + s.text + "'");
        // A topic that was cleared or never set reads as an empty string.
        EXPECT_EQ(board.Get(s.topic), s.text);
        EXPECT_EQ(panel->activeSelf(), s.shown != nullptr);
        if (s.shown) {
            EXPECT_EQ(strip->text->text, s.shown);
            // Height is one row per line plus 24, so two notices need 2 * rowHeight + 24.
            EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->sizeDelta.y,
                      strip->rowHeight * static_cast<float>(board.Lines().size()) + 24)
                << "short lines, one row each";
        }
        // Clearing "other", which was never set, must leave the version alone. The remaining steps
        // each change a line and must change it.
        EXPECT_EQ(board.Version() != before, std::string(s.topic) != "other");
    }
    // A line too long for one row wraps, and the strip makes room for it.
    board.Set("save", std::string(400, 'w'));
    tw.Step();
    // This is a single notice, so anything above two rows can only come from wrapping.
    EXPECT_GT(panel->GetComponent<engine::RectTransform>()->sizeDelta.y, strip->rowHeight * 2 + 24);
    // The board is a singleton, so the topics are cleared before the test ends.
    board.Set("save", "");
    board.Set("font", "");
    EXPECT_TRUE(board.Empty());
}

}  // namespace
