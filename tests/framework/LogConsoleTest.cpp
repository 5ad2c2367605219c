/*
 * Exercises the in-game log console from captured line to exported file. Lines reach the model
 * through LogConsoleControl, which also does the paging, filtering, clearing and exporting, while
 * the model holds the full list beside the displayed page. The first tests wire model, control and
 * host by hand; the later ones run LogConsole and OpenChanker as components in a world. The last
 * one checks how LogSetting replaces values it cannot accept.
 */
#include "framework/LogConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyCode.h"
#include "engine/World.h"
#include "framework/LogSetting.h"
#include "framework/StaticReset.h"

namespace {

// A model and control over lines "line 0", "line 1", ... with every k-th one an error.
struct Console {
    // The filter makes a round trip: the text is entered at the control, the model announces the
    // change, and this callback hands it to the control's FilterLogWithString. Without the
    // callback a new filter would never reach the list. It captures this, so a Console must not be
    // copied or moved.
    explicit Console(int pageLength) : model(pageLength) {
        control.InjectDependence(model, host);
        model.OnFilterStringChanged = [this](const std::string& f) {
            control.FilterLogWithString(f);
        };
    }
    // Numbers continue over several calls because added is never reset. Line numbers with
    // remainder 3 modulo 7 get type 0 and the error text, the rest type 3. The stack trace is
    // passed empty.
    void Add(int n) {
        for (int i = 0; i < n; ++i, ++added)
            control.LogMessageReceived(added % 7 == 3 ? "network ERROR " + std::to_string(added)
                                                      : "line " + std::to_string(added),
                                       {}, added % 7 == 3 ? 0 : 3);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (auto& l : model.DisplayLogInfoList) out.push_back(l.Content);
        return out;
    }
    LogConsole host;
    LogConsoleModel model;
    LogConsoleControl control;
    int added = 0;
};

// Repeats the rule in Add and must change together with it, since the expected texts are built
// from this function.
std::string Line(int i) {
    return i % 7 == 3 ? "network ERROR " + std::to_string(i) : "line " + std::to_string(i);
}

TEST(LogConsoleModelTest, PagesAndFilterOverATableOfLines) {
    enum class Do { Open, Next, Prev, Filter, AddOne };
    struct Case {
        const char* name;
        int pageLength, lines;
        std::vector<std::pair<Do, std::string>> steps;
        int page;
        std::size_t shown;
        std::string first;  // empty: nothing shown
    } cases[] = {
        {"open shows the last page", 100, 250, {{Do::Open, ""}}, 2, 50, Line(200)},
        {"next on the last page stays",
         100,
         250,
         {{Do::Open, ""}, {Do::Next, ""}},
         2,
         50,
         Line(200)},
        {"previous page", 100, 250, {{Do::Open, ""}, {Do::Prev, ""}}, 1, 100, Line(100)},
        {"previous stops at 0", 10, 5, {{Do::Open, ""}, {Do::Prev, ""}}, 0, 5, Line(0)},
        {"a full last page opens a new one",
         100,
         200,
         {{Do::Open, ""}, {Do::AddOne, ""}},
         2,
         1,
         Line(200)},
        {"a line on a page not shown is only kept",
         100,
         250,
         {{Do::Open, ""}, {Do::Prev, ""}, {Do::AddOne, ""}},
         1,
         100,
         Line(100)},
        // Errors are lines 3, 10, 17, ...: 36 of 250; the filter ignores case.
        {"filter shows its page 0", 10, 250, {{Do::Open, ""}, {Do::Filter, "err"}}, 0, 10, Line(3)},
        {"next within the filtered lines",
         10,
         250,
         {{Do::Open, ""},
          {Do::Filter, "Err"},
          {Do::Next, ""},
          {Do::Next, ""},
          {Do::Next, ""},
          {Do::Next, ""}},
         3,
         6,
         Line(3 + 7 * 30)},
        {"a filter nothing matches", 10, 30, {{Do::Open, ""}, {Do::Filter, "zzz"}}, 0, 0, ""},
        {"nothing captured", 100, 0, {{Do::Open, ""}}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        Console con(c.pageLength);
        con.Add(c.lines);
        for (auto& [what, text] : c.steps) {
            switch (what) {
                case Do::Open:
                    con.control.SwitchConsole();
                    break;
                case Do::Next:
                    con.control.NextPage();
                    break;
                case Do::Prev:
                    con.control.PrePage();
                    break;
                case Do::Filter:
                    // Entering the text is followed by an ApplyUpdate, which stands in for the
                    // console's frame, before the result is looked at.
                    con.control.EnterFilterString(text);
                    con.control.ApplyUpdate(tw.engine().input());
                    break;
                case Do::AddOne:
                    con.Add(1);
                    break;
            }
        }
        EXPECT_EQ(con.model.CurrentDisplayPageIndex, c.page);
        // Fatal on purpose, as the first line is read next. A mismatch ends the whole test, so the
        // cases after it do not run.
        ASSERT_EQ(con.model.DisplayLogInfoList.size(), c.shown);
        // front() on an empty list is undefined, so the cases that show nothing skip the
        // comparison.
        if (c.shown) {
            EXPECT_EQ(con.Shown().front(), c.first);
        }
        EXPECT_EQ(con.model.LogInfoList.size(), static_cast<std::size_t>(con.added))
            << "every line is kept whatever is shown";
    }
}

// Lines must differ even when their contents could be equal, as selection compares whole entries.
// Clearing empties the captured list as well as the shown one and returns to page 0.
TEST(LogConsoleModelTest, EachLineHasItsOwnIdAndClearEmptiesBoth) {
    TestWorld tw;
    Console con(10);
    con.Add(3);
    con.control.SwitchConsole();
    EXPECT_FALSE(con.model.LogInfoList[0] == con.model.LogInfoList[1]);
    // Add passes no trace, so the text found here was filled in by the console.
    EXPECT_NE(con.model.LogInfoList[0].StackTrace, "") << "where the line was written";
    con.control.ClearAllLog();
    EXPECT_TRUE(con.model.LogInfoList.empty());
    EXPECT_TRUE(con.model.DisplayLogInfoList.empty());
    EXPECT_EQ(con.model.CurrentDisplayPageIndex, 0);
}

// A file that cannot be opened yields an empty list, not an error.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The filter leaves one line on display, yet the export has to hold all three, so it must be
// written from the full list.
TEST(LogConsoleExportTest, WritesExactlyTheCapturedLinesWhateverTheFilter) {
    TestWorld tw;
    TempDir dir;
    Console con(100);
    // The logs folder does not exist yet, so the export has to create it.
    con.host.ExportFile = dir.Path() + "/logs/log.txt";
    std::ofstream(dir.Path() + "/old.txt") << "x";
    con.Add(3);
    con.control.EnterFilterString("LINE 1");
    con.control.ApplyUpdate(tw.engine().input());
    ASSERT_EQ(con.model.DisplayLogInfoList.size(), 1u);

    ASSERT_TRUE(con.control.ExportLog());
    EXPECT_EQ(ReadLines(con.host.ExportFile),
              (std::vector<std::string>{Line(0), Line(1), Line(2)}));
    // A second export rewrites the file rather than appending to it.
    con.control.ClearAllLog();
    // The counter stands at 3 after the first batch, so this single line is number 3, an error
    // line.
    con.Add(1);
    ASSERT_TRUE(con.control.ExportLog());
    EXPECT_EQ(ReadLines(con.host.ExportFile), (std::vector<std::string>{Line(3)}));
    EXPECT_TRUE(tw.log().Contains("export to :" + con.host.ExportFile));
}

// A failed export returns false, writes exactly one error line and leaves both lists as they were.
TEST(LogConsoleExportTest, AFolderThatCannotBeWrittenGivesOneLineAndLosesNothing) {
    TestWorld tw;
    TempDir dir;
    // A file where the folder should be: no one, root included, can write below it.
    const std::string blocked = dir.Path() + "/blocked";
    std::ofstream(blocked) << "not a folder";
    Console con(100);
    con.host.ExportFile = blocked + "/log.txt";
    con.Add(4);
    con.control.SwitchConsole();
    // Counted just before the call, so that only errors caused by the export are measured.
    const std::size_t errorsBefore = tw.log().Count(engine::LogType::Error);
    EXPECT_FALSE(con.control.ExportLog());
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), errorsBefore + 1);
    EXPECT_TRUE(tw.log().Contains("Log export to " + con.host.ExportFile + " failed"));
    EXPECT_EQ(con.model.LogInfoList.size(), 4u);
    EXPECT_EQ(con.model.DisplayLogInfoList.size(), 4u);
}

// The console is a component here and takes its lines from the engine log. Lines written before it
// was added are taken in as well, marked in their stack trace because their origin is no longer
// known.
TEST(LogConsoleHostTest, CapturesWhatTheGameLogsAndSelectsByClick) {
    TestWorld tw;
    engine::GameObject* go = tw.world().CreateGameObject("LogConsole");
    tw.log().Write(engine::LogType::Log, "before the console");
    auto* console = go->AddComponent<LogConsole>();
    tw.log().Write(engine::LogType::Warning, "careful");
    tw.log().Write(engine::LogType::Log, "fine");
    const auto& lines = console->Model().LogInfoList;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.size(), tw.log().Lines().size()) << "earlier lines are taken in too";
    // Two lines were written after this one, which makes it the third from the end. Counting from
    // the end allows for lines the world itself logged earlier.
    EXPECT_EQ(lines[lines.size() - 3].Content, "before the console");
    EXPECT_NE(lines[lines.size() - 3].StackTrace.find("before the console started"),
              std::string::npos);
    EXPECT_EQ(lines[lines.size() - 2].Type, 2);
    // A copy, because the captured list can grow while the world runs.
    const LogInfo first = lines[lines.size() - 2];
    console->Control().SelectedOneLog(first);
    tw.Step();
    EXPECT_TRUE(console->Model().SelectedLogInfo == first);
    // An empty entry clears the selection.
    console->Control().SelectedOneLog({});
    tw.Step();
    EXPECT_TRUE(console->Model().SelectedLogInfo.Id.empty());
    Tessel::StaticReset::ResetAll();
}

// Sets up a disabled console and the OpenChanker that switches it, both on one game object. The
// link between them is assigned by hand, and static state is reset after each test so that nothing
// carries over.
class OpenChankerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = tw.world().CreateGameObject("Console");
        console = go->AddComponent<LogConsole>();
        console->SetEnabled(false);
        chanker = go->AddComponent<OpenChanker>();
        chanker->_console = console;
    }
    void TearDown() override { Tessel::StaticReset::ResetAll(); }
    // Runs in steps of 0.05 seconds with the pointer state unchanged, so one call is one press or
    // one release of that length.
    void Hold(bool down, double seconds) {
        tw.engine().input().SetPointerDown(down);
        tw.RunFor(seconds, 0.05);
    }
    // `count` taps `gap` seconds apart, the last held `hold` seconds.
    void Taps(int count, double gap, double hold) {
        // Taps(5, 0.2, 3.2) gives four presses of 0.1 with 0.2 between presses, then one press of
        // 3.2 and a release. No gap follows the last press.
        for (int i = 0; i < count; ++i) {
            Hold(true, i + 1 == count ? hold : 0.1);
            if (i + 1 < count) Hold(false, gap);
        }
        Hold(false, 0.1);
    }
    TestWorld tw;
    LogConsole* console = nullptr;
    OpenChanker* chanker = nullptr;
};

// Each failing case breaks one condition only: gaps of 0.6 are too slow, four taps too few, and a
// hold of 2.5 too short. The enabled state of the console must follow IsOpen in both directions.
TEST_F(OpenChankerTest, FiveQuickTapsTheLastHeldToggleTheConsole) {
    struct Case {
        int taps;
        double gap, hold;
        bool opens;
    } cases[] = {
        {5, 0.2, 3.2, true}, {5, 0.6, 3.2, false}, {4, 0.2, 3.2, false}, {5, 0.2, 2.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.taps << " taps " << c.gap << " s apart, held " << c.hold);
        chanker->SetIsOpen(false);
        // A second of rest keeps the taps of the previous case from counting towards this one.
        Hold(false, 1.0);
        Taps(c.taps, c.gap, c.hold);
        EXPECT_EQ(chanker->IsOpen(), c.opens);
        EXPECT_EQ(console->enabled(), c.opens) << "the host follows";
    }
    chanker->SetIsOpen(false);
    auto& input = tw.engine().input();
    input.KeyEvent(static_cast<int>(engine::KeyCode::LeftAlt), true);
    input.KeyEvent(static_cast<int>(engine::KeyCode::DownArrow), true);
    tw.Step();
    EXPECT_TRUE(chanker->IsOpen()) << "Left Alt + Down Arrow";
}

// Tries a path that climbs out, an absolute one and an empty one. Each gives way to "log.txt", and
// a page length of 0 becomes 100. Both replacements are logged.
TEST(LogSettingTest, AnExportPathLeavingTheDataFolderFallsBack) {
    for (const char* path : {"../x.txt", "/etc/x.txt", ""}) {
        TestWorld tw;
        tw.engine().resources().SetOverride(
            "LogSetting", nlohmann::json{{"ExportFileSavePath", path}, {"PageLength", 0}}.dump());
        // The settings are kept once loaded, so they must be dropped before the override can take
        // effect.
        LogSetting::Unload();
        EXPECT_EQ(LogSetting::Instance().ExportFileSavePath, "log.txt") << path;
        EXPECT_EQ(LogSetting::Instance().PageLength, 100) << "0 is out of range";
        EXPECT_TRUE(tw.log().Contains("LogSetting.json: ExportFileSavePath"));
        EXPECT_TRUE(tw.log().Contains("PageLength"));
        // Dropped again so that the next user does not get values loaded from this world's
        // override.
        LogSetting::Unload();
    }
}

}  // namespace
