#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TestWorld.h"
#include "engine/LogSink.h"

namespace fs = std::filesystem;

namespace {

engine::LogSink QuietLog() {
    engine::LogSink log;
    log.SetEcho(false);
    return log;
}

TEST(SettingsStoreTest, BothBackendsKeepKindsPerKey) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    std::unique_ptr<engine::SettingsStore> stores[] = {
        std::make_unique<engine::MemorySettingsStore>(),
        engine::SqliteSettingsStore::Open(fs::path(dir.Path()) / "s.db", log, "t")};
    for (auto& s : stores) {
        ASSERT_NE(s, nullptr);
        s->SetInt("i", -7);
        s->SetFloat("f", 0.25f);
        s->SetString("s", std::string("a\0b", 3));
        EXPECT_EQ(s->GetInt("i"), -7);
        EXPECT_EQ(s->GetFloat("f"), 0.25f);
        EXPECT_EQ(s->GetString("s"), std::string("a\0b", 3));
        EXPECT_FALSE(s->GetInt("f").has_value()) << "another kind reads as missing";
        s->SetString("i", "now text");
        EXPECT_FALSE(s->GetInt("i").has_value());
        s->DeleteKey("missing");
        s->DeleteKey("f");
        EXPECT_FALSE(s->HasKey("f"));
        EXPECT_EQ(s->Count(), 2u);
    }
}

TEST(SettingsStoreTest, SqliteValuesSurviveReopening) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    const fs::path file = fs::path(dir.Path()) / "nested" / "settings.db";
    {
        auto s = engine::SqliteSettingsStore::Open(file, log, "t");
        ASSERT_NE(s, nullptr);
        s->SetInt("PersistenceData_System.Int32_AppCurrencyModel_Coin", 1500);
        s->SetFloat("vol", 0.5f);
        s->SetString("name", "guest");
    }
    auto s = engine::SqliteSettingsStore::Open(file, log, "t");
    EXPECT_EQ(s->GetInt("PersistenceData_System.Int32_AppCurrencyModel_Coin"), 1500);
    EXPECT_EQ(s->GetFloat("vol"), 0.5f);
    EXPECT_EQ(s->GetString("name"), "guest");
}

TEST(SettingsStoreTest, CorruptFileIsMovedAsideNeverDeleted) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    {
        std::ofstream junk(file, std::ios::binary);
        junk << std::string(8192, 'x');
    }
    auto s = engine::SqliteSettingsStore::Open(file, log, "20260101-120000");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count(), 0u);
    const fs::path aside = fs::path(dir.Path()) / "settings.db.corrupt-20260101-120000";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fs::file_size(aside), 8192u);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    s->SetInt("k", 1);
    EXPECT_EQ(s->GetInt("k"), 1);

    // A second corrupt file with the same stamp does not overwrite the first one moved aside.
    s.reset();
    {
        std::ofstream junk(file, std::ios::binary | std::ios::trunc);
        junk << std::string(100, 'y');
    }
    fs::remove(fs::path(dir.Path()) / "settings.db-wal");
    fs::remove(fs::path(dir.Path()) / "settings.db-shm");
    auto again = engine::SqliteSettingsStore::Open(file, log, "20260101-120000");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fs::file_size(aside), 8192u);
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / "settings.db.corrupt-20260101-120000-1"));
}

TEST(SettingsStoreTest, FileHeldByAnotherGameIsLeftAlone) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    auto first = engine::SqliteSettingsStore::Open(file, log, "t");
    ASSERT_NE(first, nullptr);
    first->SetInt("coins", 5);
    EXPECT_EQ(engine::SqliteSettingsStore::Open(file, log, "t"), nullptr);
    EXPECT_TRUE(log.Contains("in use by another running game"));
    for (auto& e : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().string().find("corrupt"), std::string::npos)
            << "a busy file is not corrupt";
    }
    first->SetInt("coins", 6);
    first.reset();
    EXPECT_EQ(engine::SqliteSettingsStore::Open(file, log, "t")->GetInt("coins"), 6);
}

// A child writes in a loop and reports each finished write; we kill it with SIGKILL
// at an arbitrary moment and every reported write must be in the file.
TEST(SettingsStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        engine::LogSink log;
        log.SetEcho(false);
        auto s = engine::SqliteSettingsStore::Open(file, log, "t");
        if (!s) _exit(3);
        for (std::int32_t i = 0;; ++i) {
            s->SetInt("k" + std::to_string(i % 500), i);
            if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    close(pipeFd[1]);
    std::int32_t last = -1, v = 0;
    while (last < 3000 && read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    // Writes acknowledged while we were killing it still count.
    while (read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 3000);

    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t");
    ASSERT_NE(s, nullptr);
    for (std::int32_t i = std::max(0, last - 499); i <= last; ++i) {
        ASSERT_GE(s->GetInt("k" + std::to_string(i % 500)).value_or(-1), i)
            << "write " << i << " was lost";
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

}  // namespace
