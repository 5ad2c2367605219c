/*
 * Checks that settings keep their kind and value, outlive restarts, damaged files and refusing
 * disks, and that a store reports truthfully what it saved. Most SQLite tests write a file in a
 * temporary folder, harm the file or the disk, open it again, then compare values, health, problem
 * text and log counts. FaultyDisk sits below SQLite and refuses calls according to a field that a
 * test may change while a store is open. It has to exist before the store that names it and
 * outlive that store. An open store holds its file, so tests close one before they expect another
 * to save.
 */
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/LogSink.h"

namespace fs = std::filesystem;

namespace {

engine::LogSink QuietLog() {
    // Lines are still recorded with the echo off, which is what lets the tests count and search
    // them.
    engine::LogSink log;
    log.SetEcho(false);
    return log;
}

// A disk that refuses in one way, put between SQLite and the real files, so that the
// failures are the same when the tests run as root (who may write read-only files).
class FaultyDisk {
public:
    // ReadOnlyFile opens the main database for reading, ReadOnlyFolder refuses new files and
    // deletions, and Full refuses writes while reads, truncation and syncs still go through.
    enum class Fault { None, ReadOnlyFile, ReadOnlyFolder, Full };
    // SQLite finds the disk by this name when a store is opened with it. The name is shared by all
    // instances, so keep one alive at a time.
    static constexpr const char* Name = "lineholds-faulty-disk";
    // Looked at anew in the calls that can refuse. Full therefore strikes files already open,
    // while ReadOnlyFile acts in Open and must be set before the store opens its file.
    Fault fault = Fault::None;
    int refusedWrites = 0;

    FaultyDisk() {
        // A null name asks for the platform's default VFS, which does the real work.
        _real = sqlite3_vfs_find(nullptr);
        _vfs.iVersion = 2;
        // SQLite allocates this many bytes for a file handle. The block holds our File and, right
        // behind it, the handle of the real VFS; with a smaller size the real VFS would write past
        // the end.
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
        _vfs.mxPathname = _real->mxPathname;
        _vfs.zName = Name;
        // The callbacks are plain function pointers and capture nothing, so this is their way back
        // to the object.
        _vfs.pAppData = this;
        _vfs.xOpen = Open;
        _vfs.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
            FaultyDisk& d = Of(v);
            // Removing a file changes its folder, so a read-only folder refuses it, for example
            // when SQLite wants to drop a journal.
            if (d.fault == Fault::ReadOnlyFolder) return SQLITE_IOERR_DELETE;
            return d._real->xDelete(d._real, name, syncDir);
        };
        _vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return Of(v)._real->xAccess(Of(v)._real, name, flags, out);
        };
        _vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return Of(v)._real->xFullPathname(Of(v)._real, name, n, out);
        };
        _vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
            return Of(v)._real->xRandomness(Of(v)._real, n, out);
        };
        _vfs.xSleep = [](sqlite3_vfs* v, int us) { return Of(v)._real->xSleep(Of(v)._real, us); };
        _vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) {
            return Of(v)._real->xCurrentTime(Of(v)._real, t);
        };
        _vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return Of(v)._real->xGetLastError(Of(v)._real, n, out);
        };
        // SQLite looks at this entry from version 2 of the structure on, which is why iVersion is
        // set to 2.
        _vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return Of(v)._real->xCurrentTimeInt64(Of(v)._real, t);
        };
        // The 0 keeps the platform's VFS as the default: stores opened without a name, such as
        // those in WriteProgress, go past the faulty disk.
        sqlite3_vfs_register(&_vfs, 0);
    }
    // SQLite keeps a pointer to the member, so it has to be taken off the list before the object
    // goes; connections using it must be closed by then.
    ~FaultyDisk() { sqlite3_vfs_unregister(&_vfs); }
    // A copy would carry a pAppData that points to the first object, and SQLite knows the address
    // of the first one alone.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

private:
    // The base must stay the first member: SQLite hands around sqlite3_file pointers, and the
    // casts below treat the same address as a File.
    struct File {
        sqlite3_file base;
        FaultyDisk* disk;
        sqlite3_file* real;
    };
    static FaultyDisk& Of(sqlite3_vfs* v) { return *static_cast<FaultyDisk*>(v->pAppData); }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        FaultyDisk& d = Of(v);
        File* f = reinterpret_cast<File*>(file);
        // SQLite calls xClose after a failed open if pMethods is set. Null from the start means
        // that an early return leaves nothing to close.
        f->base.pMethods = nullptr;
        f->disk = &d;
        // The real handle lives directly behind this struct, in the room that szOsFile reserved.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // The flags of the main database alone are changed; journal and WAL files keep theirs.
        // Read-write, create and main database, 0x106, become 0x101, read-only and main database.
        // The open thus succeeds and the refusal shows up when something is written.
        if (d.fault == Fault::ReadOnlyFile && (flags & SQLITE_OPEN_MAIN_DB))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        // Temporary files come with a null name and are let through. A file that is already there
        // may still be opened, just as in a real folder without write permission.
        if (d.fault == Fault::ReadOnlyFolder && name && (flags & SQLITE_OPEN_CREATE)) {
            int exists = 0;
            d._real->xAccess(d._real, name, SQLITE_ACCESS_EXISTS, &exists);
            if (!exists) return SQLITE_CANTOPEN;  // no new file in this folder
        }
        const int rc = d._real->xOpen(d._real, name, f->real, flags, outFlags);
        // Set after success, so that later calls reach a real handle that is open.
        if (rc == SQLITE_OK) f->base.pMethods = &Methods;
        return rc;
    }

    // The entries are matched by position, so their order must follow sqlite3_io_methods. Version
    // 2 brings in the shared memory calls that WAL mode needs. The two null entries at the end
    // belong to version 3, memory mapping, and SQLite does not call them for a version 2 table.
    static inline const sqlite3_io_methods Methods = {
        2,
        [](sqlite3_file* f) {
            sqlite3_file* r = Real(f);
            return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
        },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xRead(Real(f), buf, n, at);
        },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            FaultyDisk& d = *reinterpret_cast<File*>(f)->disk;
            // Refused before the real file is touched, so what was stored stays as it was and can
            // still be read.
            if (d.fault == Fault::Full) {
                ++d.refusedWrites;
                return SQLITE_FULL;
            }
            return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        },
        [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        },
        nullptr,
        nullptr,
    };

    // Forwarded calls pass this pointer and not ours, since a VFS may look up its own data through
    // its first argument.
    sqlite3_vfs* _real = nullptr;
    sqlite3_vfs _vfs{};
};

// A settings file as a player leaves it: progress, coins and a chosen language.
void WriteProgress(const fs::path& file) {
    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t");
    // A failed ASSERT in a helper returns from the helper alone; the calling test runs on.
    ASSERT_NE(s, nullptr);
    // Later tests rely on these exact values, 17, 340 and de, and on there being three of them:
    // one expects the words "kept 3 of its values".
    s->SetInt("PersistenceData_System.Int32_LevelSystem_LevelID", 17);
    s->SetInt("PersistenceData_System.Int32_AppCurrencyModel_Coin", 340);
    s->SetString("CurrentLangSaveKey", "de");
}

// A directory is walked in no fixed order, so the names are sorted to make lists comparable. Side
// files such as -wal and -shm show up here too.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
        // The length is given because the text has a zero byte inside; code that took it for a C
        // string would keep one character of the three.
        s->SetString("s", std::string("a\0b", 3));
        EXPECT_EQ(s->GetInt("i"), -7);
        EXPECT_EQ(s->GetFloat("f"), 0.25f);
        EXPECT_EQ(s->GetString("s"), std::string("a\0b", 3));
        EXPECT_FALSE(s->GetInt("f").has_value()) << "another kind reads as missing";
        // A new kind replaces the old value under the key and adds no second entry.
        s->SetString("i", "now text");
        EXPECT_FALSE(s->GetInt("i").has_value());
        s->DeleteKey("missing");
        s->DeleteKey("f");
        EXPECT_FALSE(s->HasKey("f"));
        // Three keys were set, i, f and s. Deleting the missing one changed nothing and f is gone,
        // which leaves two.
        EXPECT_EQ(s->Count(), 2u);
    }
}

TEST(SettingsStoreTest, SqliteValuesSurviveReopening) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    // The nested folder does not exist yet, so opening has to create it.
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
    // The last argument is the stamp that ends up in the name of the file moved aside.
    auto s = engine::SqliteSettingsStore::Open(file, log, "20260101-120000");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count(), 0u);
    EXPECT_EQ(s->Health(), engine::SettingsHealth::Replaced);
    EXPECT_EQ(s->Problem(),
              "The save could not be read: moved it to settings.db.corrupt-20260101-120000 and "
              "started anew");
    const fs::path aside = fs::path(dir.Path()) / "settings.db.corrupt-20260101-120000";
    ASSERT_TRUE(fs::exists(aside));
    // The full size shows that the old bytes were moved and not cut short.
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
    // Side files of the store just closed would belong to another database than the junk, and
    // SQLite could try to apply them. Removing a file that is not there is no error.
    fs::remove(fs::path(dir.Path()) / "settings.db-wal");
    fs::remove(fs::path(dir.Path()) / "settings.db-shm");
    auto again = engine::SqliteSettingsStore::Open(file, log, "20260101-120000");
    ASSERT_NE(again, nullptr);
    // Still 8192 bytes and not 100: the name was taken, so the second file got the suffix -1.
    EXPECT_EQ(fs::file_size(aside), 8192u);
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / "settings.db.corrupt-20260101-120000-1"));
}

// A file of no bytes is no save: said once, a new one started in its place; the next
// start finds a healthy save and says nothing.
TEST(SettingsStoreTest, AnEmptyFileIsToldAndReplacedByANewSave) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    std::ofstream(file, std::ios::binary).flush();
    ASSERT_EQ(fs::file_size(file), 0u);
    engine::LogSink log = QuietLog();
    {
        auto s = engine::SqliteSettingsStore::Open(file, log, "t");
        ASSERT_NE(s, nullptr);
        // An empty file holds nothing to lose, so the store counts as healthy from the start and
        // logs a warning, not an error.
        EXPECT_EQ(s->Health(), engine::SettingsHealth::Saving);
        EXPECT_TRUE(s->Saving());
        EXPECT_EQ(s->Problem(), "The save file was empty: started anew");
        EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
        EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
        s->SetInt("coins", 7);
    }
    auto again = engine::SqliteSettingsStore::Open(file, log, "t");
    EXPECT_EQ(again->GetInt("coins"), 7);
    // The problem text belongs to one opening and does not come back with the next.
    EXPECT_EQ(again->Problem(), "");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u) << "said once, not on every start";
}

TEST(SettingsStoreTest, FileHeldByAnotherGameIsReadAndLeftAlone) {
    TempDir dir;
    engine::LogSink log = QuietLog();
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    auto first = engine::SqliteSettingsStore::Open(file, log, "t");
    ASSERT_NE(first, nullptr);
    first->SetInt("coins", 5);
    auto second = engine::SqliteSettingsStore::Open(file, log, "t");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Health(), engine::SettingsHealth::NotSaving);
    EXPECT_EQ(second->GetInt("coins"), 5) << "the other game's progress is played on";
    EXPECT_EQ(second->Problem(), "Not saving this run: another running game holds the save");
    // The value lives in this store's memory for the run and must not reach the file.
    second->SetInt("coins", 99);
    EXPECT_EQ(second->GetInt("coins"), 99);
    for (auto& e : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().string().find("corrupt"), std::string::npos)
            << "a busy file is not corrupt";
    }
    // The second store closes before the first one writes again, so a late write of its 99 would
    // be caught or overwritten here; the file has to end with 6.
    second.reset();
    first->SetInt("coins", 6);
    first.reset();
    EXPECT_EQ(engine::SqliteSettingsStore::Open(file, log, "t")->GetInt("coins"), 6);
}

// Cannot write is not cannot read: the stored progress is played on, unsaved, and
// the file is left as it was.
TEST(SettingsStoreTest, ADiskThatRefusesWritesKeepsTheStoredProgressForTheRun) {
    using Fault = FaultyDisk::Fault;
    const std::string level = "PersistenceData_System.Int32_LevelSystem_LevelID";
    const std::string coin = "PersistenceData_System.Int32_AppCurrencyModel_Coin";
    struct Case {
        const char* name;
        Fault fault;
        bool fromTheStart;  // else the disk refuses once the run has saved a little
        const char* problem;
    };
    const Case cases[] = {
        {"read-only file", Fault::ReadOnlyFile, true,
         "Not saving this run: the save file is read-only"},
        {"read-only folder", Fault::ReadOnlyFolder, true,
         "Not saving this run: the save folder cannot be written"},
        {"full disk", Fault::Full, true, "Not saving this run: the disk is full"},
        {"the disk fills up", Fault::Full, false, "Not saving this run: the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = fs::path(dir.Path()) / "settings.db";
        // Written through the default VFS, before the faulty disk exists, so the stored progress
        // is whole in each case.
        WriteProgress(file);
        FaultyDisk disk;
        if (c.fromTheStart) disk.fault = c.fault;
        engine::LogSink log = QuietLog();
        auto s = engine::SqliteSettingsStore::Open(file, log, "t", {FaultyDisk::Name});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetInt(level), 17) << "plays on from the stored level";
        EXPECT_EQ(s->GetString("CurrentLangSaveKey"), "de");
        if (!c.fromTheStart) {
            EXPECT_TRUE(s->Saving());
            // Still committed, as the disk fills up on the next line; the last check expects this
            // 350 in the file.
            s->SetInt(coin, 350);
            disk.fault = c.fault;
        }
        // Taken before the callback is set. A store that met the refusal while opening has nobody
        // to tell and is expected to stay silent; one that still saves must call back once for the
        // four refused changes below.
        const bool savingAtFirst = s->Saving();
        int told = 0;
        s->onProblem = [&](const std::string& problem) {
            ++told;
            EXPECT_EQ(problem, c.problem);
        };
        // Writes 18, 19 and 20; the store in memory ends at 20 while the file keeps 17.
        for (int i = 0; i < 3; ++i) s->SetInt(level, 18 + i);
        s->DeleteKey("CurrentLangSaveKey");
        EXPECT_EQ(s->GetInt(level), 20) << "the run goes on with its own values";
        EXPECT_FALSE(s->HasKey("CurrentLangSaveKey"));
        EXPECT_FALSE(s->Saving());
        EXPECT_EQ(s->Health(), engine::SettingsHealth::NotSaving);
        EXPECT_EQ(s->Problem(), c.problem);
        EXPECT_EQ(told, savingAtFirst ? 1 : 0) << "a write that starts failing is told once";
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
        EXPECT_TRUE(s->MovedTo().empty());
        // Closed while the disk still refuses, so that nothing held back can slip into the file
        // once the fault is lifted.
        s.reset();

        disk.fault = Fault::None;
        for (const std::string& name : FilesIn(dir.Path()))
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
        auto again = engine::SqliteSettingsStore::Open(file, log, "t");
        EXPECT_EQ(again->Health(), engine::SettingsHealth::Saving);
        EXPECT_EQ(again->GetInt(level), 17);
        // Coins are 340 from WriteProgress, or 350 where the disk took one write before it filled
        // up. The level and the language must be untouched by the refused changes.
        EXPECT_EQ(again->GetInt(coin), c.fromTheStart ? 340 : 350);
        EXPECT_EQ(again->GetString("CurrentLangSaveKey"), "de");
    }
}

// What a run may acknowledge: a write is announced before it begins and reported
// committed only once it is; one the disk refuses is never reported committed.
TEST(SettingsStoreTest, OnlyCommittedWritesAreReportedCommitted) {
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    FaultyDisk disk;
    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t", {FaultyDisk::Name});
    ASSERT_NE(s, nullptr);
    std::vector<std::string> told;
    s->onWrite = [&](const std::string& key, const engine::SettingValue* value, bool committed) {
        std::string shown = "deleted";
        // A null value stands for a deletion. The get throws for another kind than int32, so this
        // test writes integers alone.
        if (value) shown = std::to_string(std::get<std::int32_t>(*value));
        told.push_back((committed ? "saved " : "saving ") + key + "=" + shown);
    };
    s->SetInt("coins", 5);
    s->DeleteKey("coins");
    disk.fault = FaultyDisk::Fault::Full;
    // Announced, then refused: it gets a "saving" line and no "saved" line, and the store gives up
    // on the file from here on.
    s->SetInt("coins", 6);
    s->SetInt("coins", 7);  // no longer saving: not even announced
    const std::vector<std::string> expected = {"saving coins=5", "saved coins=5",
                                               "saving coins=deleted", "saved coins=deleted",
                                               "saving coins=6"};
    EXPECT_EQ(told, expected);
}

// The same with the file modes themselves, where the test may not write what they forbid.
TEST(SettingsStoreTest, ReadOnlyModesKeepTheStoredProgress) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files; the faulty disk above covers these cases";
    for (const bool folder : {false, true}) {
        TempDir dir;
        const fs::path file = fs::path(dir.Path()) / "settings.db";
        WriteProgress(file);
        // Exactly one of the two is locked per round, the folder with 0555 or the file with 0444.
        fs::permissions(folder ? fs::path(dir.Path()) : file,
                        folder ? fs::perms(0555) : fs::perms(0444));
        engine::LogSink log = QuietLog();
        auto s = engine::SqliteSettingsStore::Open(file, log, "t");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetInt("PersistenceData_System.Int32_LevelSystem_LevelID"), 17) << folder;
        s->SetInt("PersistenceData_System.Int32_LevelSystem_LevelID", 18);
        EXPECT_EQ(s->Health(), engine::SettingsHealth::NotSaving) << folder;
        EXPECT_EQ(s->Problem(), folder ? "Not saving this run: the save folder cannot be written"
                                       : "Not saving this run: the save file is read-only");
        s.reset();
        // Modes are given back in both rounds, since the entries of a folder can be removed only
        // while it is writable.
        fs::permissions(dir.Path(), fs::perms(0755));
        fs::permissions(file, fs::perms(0644));
        for (const std::string& name : FilesIn(dir.Path()))
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
    // Unreadable in a folder that cannot be written: nothing can be moved, so nothing is
    // said to be.
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    std::ofstream(file) << std::string(3000, '#');
    fs::permissions(dir.Path(), fs::perms(0555));
    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t");
    // Restored before the first ASSERT, so that a failure does not leave a locked folder behind.
    fs::permissions(dir.Path(), fs::perms(0755));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Health(), engine::SettingsHealth::NotSaving);
    EXPECT_EQ(s->Problem(),
              "The save is damaged and cannot be replaced: kept 0 values, not saving this run");
    EXPECT_TRUE(s->MovedTo().empty());
    // Neither a renamed copy nor a new side file may have appeared.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"settings.db"});
}

namespace {
// Reads n bytes, highest first, as SQLite stores numbers in its files: 0x10 0x00 gives 16 * 256 =
// 4096. The result has room for four bytes, and the caller must keep the range inside the string.
// The cast keeps bytes above 0x7f from being sign-extended.
std::uint32_t BigEndian(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
}  // namespace

// Some pages damaged: every value still readable is taken into the new file before
// the old one is moved aside, and the player is told how much was kept.
TEST(SettingsStoreTest, ADamagedFileGivesUpEveryReadableValueBeforeItIsMovedAside) {
    const std::string longText(9000, 'L');  // spills onto overflow pages
    struct Case {
        const char* name;
        const char* page;  // which page is overwritten with junk
    };
    const Case cases[] = {
        {"a leaf of the table", "leaf"}, {"the table's root", "root"}, {"the schema", "schema"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = fs::path(dir.Path()) / "settings.db";
        engine::LogSink log = QuietLog();
        int rootPage = 0;
        {
            auto s = engine::SqliteSettingsStore::Open(file, log, "t");
            s->SetString("long", longText);
            // Enough rows to need several leaf pages. The value i * 7 ties each one to its key, so
            // a salvaged value under the wrong key is noticed.
            for (int i = 0; i < 600; ++i) s->SetInt("k" + std::to_string(i), i * 7);
            s->SetFloat("volume", 0.25f);
            // The bytes of a deleted row can linger in its page; salvage must not bring it back.
            s->DeleteKey("k5");
            // Closed so that the main file holds everything, because the damage below is done to
            // that file's bytes.
            s.reset();
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='settings'", -1,
                               &st, nullptr);
            // Stays 0 if the table is not found, which the check for a root above page 1 then
            // catches.
            if (sqlite3_step(st) == SQLITE_ROW) rootPage = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The file header keeps the page size in two bytes at offset 16.
        const std::size_t pageSize = BigEndian(bytes, 16, 2);
        ASSERT_GT(rootPage, 1);
        // Pages count from 1, so page p starts at (p - 1) * pageSize. The first byte gives its
        // type: 0x05 is an interior table page, 0x0d a table leaf.
        ASSERT_EQ(static_cast<unsigned char>(bytes[(rootPage - 1) * pageSize]), 0x05u)
            << "600 rows need an interior root";
        std::size_t damaged = 0, lost = 0;
        if (std::string(c.page) == "leaf") {
            std::vector<std::size_t> leaves;
            // Starts at 2 because page 1 opens with the file header and not with a type byte.
            for (std::size_t p = 2; p * pageSize <= bytes.size(); ++p)
                if (static_cast<unsigned char>(bytes[(p - 1) * pageSize]) == 0x0d)
                    leaves.push_back(p);
            ASSERT_GE(leaves.size(), 3u);
            // With three or more leaves, the middle one has neighbours on both sides that must
            // survive.
            damaged = leaves[leaves.size() / 2];
            // Bytes 3 and 4 of a leaf give its number of cells, and each cell is one row, so this
            // is exactly how many values may go missing.
            lost = BigEndian(bytes, (damaged - 1) * pageSize + 3, 2);
        } else {
            damaged = std::string(c.page) == "root" ? static_cast<std::size_t>(rootPage) : 1;
        }
        // On page 1 the 100 byte header is spared, so the file still passes for a database. With
        // 4096 byte pages, page 1 is filled from 100 to 4095 and page 3 from 8192 to 12287.
        const std::size_t from = (damaged - 1) * pageSize + (damaged == 1 ? 100 : 0);
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                  bytes.begin() + static_cast<std::ptrdiff_t>(damaged * pageSize), '\xaa');
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        auto s = engine::SqliteSettingsStore::Open(file, log, "20260102-090000");
        ASSERT_NE(s, nullptr);
        // 600 numbers without k5, plus long and volume: 601. For the root and the schema nothing
        // is subtracted, since the rows themselves lie in undamaged leaves.
        const std::size_t total = 600 - 1 + 2;
        EXPECT_EQ(s->Health(), engine::SettingsHealth::Salvaged);
        EXPECT_EQ(s->Count(), total - lost);
        EXPECT_EQ(s->Problem(),
                  "The save was damaged: kept " + std::to_string(total - lost) +
                      " of its values, moved it to settings.db.corrupt-20260102-090000");
        EXPECT_FALSE(s->HasKey("k5")) << "a deleted value does not come back";
        int wrong = 0, kept = 0;
        for (int i = 0; i < 600; ++i) {
            if (auto v = s->GetInt("k" + std::to_string(i))) {
                ++kept;
                wrong += *v != i * 7;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Each HasKey adds 0 or 1. The sum must match Count, so the store holds no key that was
        // never written.
        EXPECT_EQ(static_cast<std::size_t>(kept) + s->HasKey("long") + s->HasKey("volume"),
                  total - lost);
        // In the leaf case these two rows may have been in the damaged page, so their values are
        // checked in the other cases alone.
        if (std::string(c.page) != "leaf") {
            EXPECT_EQ(s->GetString("long"), longText);
            EXPECT_EQ(s->GetFloat("volume"), 0.25f);
        }
        EXPECT_EQ(s->MovedTo().filename(), "settings.db.corrupt-20260102-090000");
        EXPECT_TRUE(fs::exists(s->MovedTo()));
        // The same log served the first opening, so this covers both: one error for the damage and
        // none before it.
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
        s.reset();
        auto again = engine::SqliteSettingsStore::Open(file, log, "t");
        EXPECT_EQ(again->Health(), engine::SettingsHealth::Saving);
        EXPECT_EQ(again->Count(), total - lost) << "the new file holds what was kept";
    }

    // Damaged, and the disk is full as well: what was kept lasts the run, and both are said.
    TempDir dir;
    const fs::path file = fs::path(dir.Path()) / "settings.db";
    WriteProgress(file);
    {
        // Opened for reading as well as writing, since output mode alone would empty the file
        // first.
        std::ofstream junk(file, std::ios::binary | std::ios::in | std::ios::out);
        // Junk covers bytes 100 to 3999, which leaves the header and, with pages of 4096 bytes,
        // page 2 and all after it intact.
        junk.seekp(100);
        junk << std::string(3900, '\xaa');  // the schema page only
    }
    FaultyDisk disk;
    disk.fault = FaultyDisk::Fault::Full;
    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t", {FaultyDisk::Name});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Health(), engine::SettingsHealth::NotSaving);
    EXPECT_EQ(s->GetInt("PersistenceData_System.Int32_LevelSystem_LevelID"), 17);
    // The old file can be moved although the disk is full, as a rename does not pass through the
    // refused writes; making the new file does.
    EXPECT_EQ(s->Problem(),
              "The save was damaged: kept 3 of its values, moved it to settings.db.corrupt-t; "
              "no new one can be made, not saving this run");
    EXPECT_TRUE(fs::exists(s->MovedTo()));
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
        // Each process closes the end it does not use.
        close(pipeFd[0]);
        engine::LogSink log;
        log.SetEcho(false);
        auto s = engine::SqliteSettingsStore::Open(file, log, "t");
        // _exit skips destructors and exit handlers, so the child neither cleans up the shared
        // folder nor finishes the test run a second time.
        if (!s) _exit(3);
        for (std::int32_t i = 0;; ++i) {
            // Goes round 500 keys: write 1234 lands in k234.
            s->SetInt("k" + std::to_string(i % 500), i);
            // Sent after SetInt has returned, which is what makes the write count as acknowledged.
            // Four bytes go into a pipe in one piece, so a kill cannot leave half a number.
            if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // Without this the parent would keep the pipe open itself, and the read loop after the kill
    // would wait for ever.
    close(pipeFd[1]);
    std::int32_t last = -1, v = 0;
    while (last < 3000 && read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    // Writes acknowledged while we were killing it still count.
    while (read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    close(pipeFd[0]);
    int status = 0;
    // Waits until the child is fully gone, and with it its hold on the file, before the store is
    // opened again.
    waitpid(child, &status, 0);
    // Had the child given up by itself with code 3 or 4, it would not count as ended by a signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 3000);

    engine::LogSink log = QuietLog();
    auto s = engine::SqliteSettingsStore::Open(file, log, "t");
    ASSERT_NE(s, nullptr);
    // The last 500 writes touch each key once. For last = 3210 the loop runs from 2711 to 3210,
    // and k211 is checked against 2711.
    for (std::int32_t i = std::max(0, last - 499); i <= last; ++i) {
        // At least i and not exactly i: the child may have committed a further write, here 3211
        // into k211, and died before reporting it. A missing key reads as -1 and fails.
        ASSERT_GE(s->GetInt("k" + std::to_string(i % 500)).value_or(-1), i)
            << "write " << i << " was lost";
    }
    // A killed writer leaves an unclean end, which must not be taken for damage.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

}  // namespace
