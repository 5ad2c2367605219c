// The stand-in SDKs' event files on a disk that misbehaves: full, refusing, or
// cutting a line in half.
#include "platform/EventLogFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Makes writing to an event file fail in real ways and checks what is left in the file and in the
// log. The fixture points the log files at a temporary folder; each test appends small JSON
// events, then reads the lines back and counts warnings. An append reports success as a bool, and
// the folder is a setting shared by the whole process.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::size_t Warnings(TestWorld& tw) {
    return tw.log().Count(engine::LogType::Warning);
}

class EventLogFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::EventLogFile::SetFolder(dir.Path()); }
    // The folder is static, so it is cleared to keep it from reaching the next test.
    void TearDown() override { platform::EventLogFile::SetFolder({}); }
    static nlohmann::ordered_json Event(const std::string& name) {
        return nlohmann::ordered_json{
            {"time", 1}, {"name", name}, {"params", nlohmann::ordered_json::object()}};
    }

    TestWorld tw;
    TempDir dir;
    // Built before SetUp chooses the folder and used again after a test changes it, so the path
    // must be worked out at each use.
    platform::EventLogFile file{"events.jsonl"};
};

TEST_F(EventLogFileTest, AFullDiskWarnsOnceDropsEventsAndRecoversWhenSpaceReturns) {
    // Every write to /dev/full fails with "no space left", which imitates a full disk through the
    // link.
    fs::create_symlink("/dev/full", file.Path());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(file.Append(Event("dropped")));
    EXPECT_EQ(Warnings(tw), 1u);
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, file.Path().string()));

    // Removes the link, not the device, so the next append makes an ordinary file.
    fs::remove(file.Path());
    EXPECT_TRUE(file.Append(Event("kept")));
    EXPECT_EQ(ReadLines(file.Path()).size(), 1u);
    EXPECT_EQ(Warnings(tw), 1u);
}

TEST_F(EventLogFileTest, ALineCutShortByTheDiskIsTakenBackSoEveryLineStaysWhole) {
    ASSERT_TRUE(file.Append(Event("first")));
    const auto size = static_cast<rlim_t>(fs::file_size(file.Path()));
    // The process may write only a few more bytes: the next line gets half onto the disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a file passes its size limit. Ignored, it lets
    // the write fail with an error instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back. Ten
    // more bytes fit, far fewer than the line needs.
    tight.rlim_cur = size + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked later, so that the limit and the handler are restored before
    // anything else is written.
    const bool written = file.Append(Event("second, too long for the space left"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The same size as before means the half-written piece was cut off again.
    EXPECT_EQ(fs::file_size(file.Path()), size);
    EXPECT_TRUE(file.Append(Event("third")));
    auto lines = ReadLines(file.Path());
    ASSERT_EQ(lines.size(), 2u);
    for (auto& l : lines)
        EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
    EXPECT_EQ(Warnings(tw), 1u);
}

TEST_F(EventLogFileTest, BrokenTextIsWrittenWithReplacementsAndNoFolderKeepsNothing) {
    // The bytes ff and fe are not valid UTF-8, and the JSON library throws on such text by default
    // when writing. Each bad byte becomes one replacement character, EF BF BD.
    EXPECT_NO_THROW(EXPECT_TRUE(file.Append(Event("bad \xff\xfe text"))));
    auto lines = ReadLines(file.Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD text");

    platform::EventLogFile::SetFolder(fs::path(dir.Path()) / "made" / "on demand");
    EXPECT_TRUE(file.Append(Event("nested")));
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / "made" / "on demand" / "events.jsonl"));

    platform::EventLogFile::SetFolder({});
    // With no folder set, an append returns false but gives no warning.
    EXPECT_FALSE(file.Append(Event("nowhere")));
    EXPECT_EQ(Warnings(tw), 0u);
}

}  // namespace
