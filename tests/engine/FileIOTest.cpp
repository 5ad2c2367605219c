// Whole-file reads and the atomic write every writer of the game and its tools goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestWorld.h"
#include "engine/FileIO.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;

std::string Text(const fs::path& file) {
    return engine::ReadWholeFile(file).value_or("<unreadable>");
}

mode_t ModeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

mode_t Umask() {
    const mode_t old = ::umask(0);
    ::umask(old);
    return old;
}

std::size_t Entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileIOTest, ReadsWholeFilesAndTellsMissingOnesAndFoldersApart) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "data.bin";
    // Longer than one read, with zero bytes and a line end that text mode could change.
    std::string content(200000, 'a');
    content[3] = '\0';
    content[70000] = '\r';
    content.back() = '\n';
    { std::ofstream(file, std::ios::binary) << content; }
    EXPECT_EQ(engine::ReadWholeFile(file), content);
    { std::ofstream(fs::path(dir.Path()) / "empty", std::ios::binary); }
    EXPECT_EQ(engine::ReadWholeFile(fs::path(dir.Path()) / "empty"), "");
    EXPECT_FALSE(engine::ReadWholeFile(fs::path(dir.Path()) / "missing"));
    EXPECT_FALSE(engine::ReadWholeFile(dir.Path())) << "a folder is not a file";
    EXPECT_EQ(engine::ReadWholeFile("/dev/null"), "") << "a device is read until it ends";
}

TEST(FileIOTest, AWriteReplacesTheWholeFileWithTheAskedForAccess) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "nested" / "deeper" / "out.json";
    const mode_t shared = 0666 & ~Umask();
    struct Step {
        std::string text;
        FileAccess access;
        mode_t mode;
    } steps[] = {
        {"a first, longer version\n", FileAccess::Shared, shared},
        {"short\n", FileAccess::Private, 0600},  // an existing readable file becomes owner-only
        {"", FileAccess::Private, 0600},
        {"open again\n", FileAccess::Shared, shared},
    };
    for (const auto& s : steps) {
        std::string why;
        ASSERT_TRUE(engine::WriteFileAtomically(file, s.text, why, s.access)) << why;
        EXPECT_EQ(Text(file), s.text);
        EXPECT_EQ(ModeOf(file), s.mode) << s.text;
        EXPECT_EQ(Entries(file.parent_path()), 1u) << "no temporary is left beside " << s.text;
    }
    // A stale readable temporary from a crashed run does not lend its mode to a private file.
    { std::ofstream(fs::path(file).concat(".tmp")) << "stale"; }
    ::chmod(fs::path(file).concat(".tmp").c_str(), 0644);
    std::string why;
    ASSERT_TRUE(engine::WriteFileAtomically(file, "token", why, FileAccess::Private)) << why;
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Text(file), "token");
}

// Whatever fails, the file that was there stays as it was and nothing is left beside it.
TEST(FileIOTest, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path root = dir.Path();
    { std::ofstream(root / "plain") << "a file where a folder should be"; }
    fs::create_directories(root / "folder" / "inside");
    { std::ofstream(root / "kept.txt") << "old"; }
    const engine::FileFiller failing = [](const fs::path& temporary, std::string& why) {
        std::ofstream(temporary) << "half";
        why = "the writer gave up";
        return false;
    };
    // As a library writer does: it opens the name it is given and says why it could not.
    const engine::FileFiller fine = [](const fs::path& temporary, std::string& why) {
        if (std::ofstream(temporary) << "new") return true;
        why = std::strerror(errno);
        return false;
    };
    struct Case {
        const char* name;
        fs::path target;
        const engine::FileFiller* fill;
        std::string why;  // a part of the reason given
    } cases[] = {
        {"the writer fails", root / "kept.txt", &failing, "the writer gave up"},
        {"the parent is a file", root / "plain" / "out.txt", &fine, "Not a directory"},
        {"the target is a folder", root / "folder", &fine, "directory"},
    };
    for (const auto& c : cases) {
        for (FileAccess access : {FileAccess::Shared, FileAccess::Private}) {
            std::string why;
            EXPECT_FALSE(engine::ReplaceFileAtomically(c.target, *c.fill, why, access)) << c.name;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
    EXPECT_EQ(Text(root / "kept.txt"), "old");
    EXPECT_EQ(Text(root / "plain"), "a file where a folder should be");
    EXPECT_TRUE(fs::is_directory(root / "folder" / "inside"));
    EXPECT_EQ(Entries(root), 3u) << "no temporary is left behind";
    std::string why;
    EXPECT_TRUE(engine::ReplaceFileAtomically(root / "kept.txt", fine, why)) << why;
    EXPECT_EQ(Text(root / "kept.txt"), "new");
}

// A report sent to a pipe or a device (/dev/null, /dev/stdout) goes into it; renaming a
// temporary over it would swap the device for a plain file (as root, /dev/null itself).
TEST(FileIOTest, APipeIsWrittenInPlaceAndStaysAPipe) {
    TempDir dir;
    const fs::path pipe = fs::path(dir.Path()) / "report.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    std::string why;
    EXPECT_TRUE(engine::WriteFileAtomically(pipe, "report", why)) << why;
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 6);
    EXPECT_STREQ(got, "report");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(fs::path(pipe) += ".tmp"));
}

}  // namespace
