/*
 * Checks that handlers may write to the log that is calling them, and that the echo filter decides
 * what reaches stderr without touching what is kept.
 */
#include "engine/LogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Handlers of a written line may write lines of their own (a console that logs what
// it dropped): every handler still reads the line it was raised for.
TEST(LogSinkTest, HandlersThatWriteLinesStillReadTheLineTheyWereGiven) {
    // With room for ten lines, the thirty echoes below push out the line still being handed round.
    engine::LogSink log(10);
    log.SetEcho(false);
    std::vector<std::string> seen;
    bool inside = false;
    log.OnLog.Add([&](const engine::LogLine& line) {
        // Each nested write raises OnLog again; without this return the handler would call itself
        // without end.
        if (inside) return;
        inside = true;
        for (int i = 0; i < 30; ++i) log.Write(engine::LogType::Log, "echo " + std::to_string(i));
        inside = false;
        // Read after the nested writes on purpose: a reference into storage they had recycled
        // would show other text here.
        seen.push_back("first:" + line.text);
    });
    log.OnLog.Add([&](const engine::LogLine& line) {
        if (!inside) seen.push_back("second:" + line.text);
    });
    log.Write(engine::LogType::Warning,
              "a line long enough to live on the heap, not in the string itself");
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "first:a line long enough to live on the heap, not in the string itself",
                  "second:a line long enough to live on the heap, not in the string itself"}));
    EXPECT_LE(log.Lines().size(), 10u);
    EXPECT_GT(log.Dropped(), 0u);
}

// A headless run echoes only the lines that may need attention; every line is kept.
TEST(LogSinkTest, ProblemsOnlyEchoesAllButPlainLinesAndKeepsThemAll) {
    const struct {
        engine::LogType type;
        bool echoed;
    } cases[] = {{engine::LogType::Log, false},
                 {engine::LogType::Warning, true},
                 {engine::LogType::Error, true},
                 {engine::LogType::Assert, true},
                 {engine::LogType::Exception, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::LogTypeName(c.type));
        // A new sink for each case, so that Contains cannot find a line from the case before.
        engine::LogSink log;
        log.SetEchoProblemsOnly(true);
        ::testing::internal::CaptureStderr();
        // The colour tags are expected to be gone from the echo, which holds the type in brackets
        // and the bare text.
        log.Write(c.type, "<color=red>MaxSdk</color>: loaded");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.echoed
                           ? "[" + std::string(engine::LogTypeName(c.type)) + "] MaxSdk: loaded\n"
                           : "");
        EXPECT_TRUE(log.Contains("loaded")) << "kept for the consoles";
        log.SetEchoProblemsOnly(false);
        ::testing::internal::CaptureStderr();
        log.Write(c.type, "again");
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "") << "every line echoes by default";
    }
}
