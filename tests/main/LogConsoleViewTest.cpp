/*
 * Checks two static helpers of the log console: cutting leading lines off a stack trace, and
 * choosing a colour for a log type.
 */
#include "main/LogConsoleView.h"

#include <gtest/gtest.h>

namespace {

TEST(LogConsoleViewTest, TheStackShownLosesItsFirstLines) {
    const struct {
        std::string trace;
        // Line breaks to cut past, at most: "a\nb" has one, so a cut of 6 still leaves "b".
        int cut;
        std::string shown;
    } cases[] = {{"a\nb\nc\n", 2, "c\n"},
                 {"1\n2\n3\n4\n5\n6\n7\n8", 6, "7\n8"},
                 {"no break", 6, "no break"},
                 {"a\nb", 6, "b"},
                 {"", 6, ""}};
    for (auto& c : cases)
        EXPECT_EQ(LogConsoleView::FilterStackTraceLine(c.trace, c.cut), c.shown) << c.trace;
}

TEST(LogConsoleViewTest, LinesAreColouredByType) {
    const engine::Color red{1, 0, 0, 1}, yellow{1, 235.f / 255.f, 4.f / 255.f, 1},
        white{1, 1, 1, 1};
    const engine::Color byType[] = {red, white, yellow, white, red};
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(LogConsoleView::GetColorByLogType(type), byType[type]) << type;
    // A type beyond the table falls back to white.
    EXPECT_EQ(LogConsoleView::GetColorByLogType(9), white);
}

}  // namespace
