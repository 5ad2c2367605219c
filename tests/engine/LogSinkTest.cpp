#include "engine/LogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Handlers of a written line may write lines of their own (a console that logs what
// it dropped): every handler still reads the line it was raised for.
TEST(LogSinkTest, HandlersThatWriteLinesStillReadTheLineTheyWereGiven) {
    engine::LogSink log(10);
    log.SetEcho(false);
    std::vector<std::string> seen;
    bool inside = false;
    log.OnLog.Add([&](const engine::LogLine& line) {
        if (inside) return;
        inside = true;
        for (int i = 0; i < 30; ++i) log.Write(engine::LogType::Log, "echo " + std::to_string(i));
        inside = false;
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
