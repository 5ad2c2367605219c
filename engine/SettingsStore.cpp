#include "engine/SettingsStore.h"

#include <sqlite3.h>

#include "engine/LogSink.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
template <class T>
std::optional<T> Lookup(const std::unordered_map<std::string, SettingValue>& map,
                        const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<std::int32_t> MemorySettingsStore::GetInt(const std::string& key) const {
    return Lookup<std::int32_t>(_values, key);
}
std::optional<float> MemorySettingsStore::GetFloat(const std::string& key) const {
    return Lookup<float>(_values, key);
}
std::optional<std::string> MemorySettingsStore::GetString(const std::string& key) const {
    return Lookup<std::string>(_values, key);
}

// ---- SQLite -------------------------------------------------------------------

namespace {
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// busy: another process holds the file; that is no reason to move it aside.
sqlite3* OpenAndCheck(const fs::path& file, std::string& error, bool& busy) {
    busy = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 500);
    // NORMAL in WAL mode: a commit survives the process being killed; only a power
    // cut can lose the newest commits, and never corrupts the file.
    // Exclusive locking: one game process owns its settings, and skipping the shared
    // lock index makes each committed write about a third cheaper.
    if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE;") || !Exec(db, "PRAGMA journal_mode=WAL;") ||
        !Exec(db, "PRAGMA synchronous=NORMAL;") ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
              "NULL, value)")) {
        const int code = sqlite3_errcode(db) & 0xff;
        busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    std::string verdict;
    if (sqlite3_step(st) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (verdict != "ok") {
        error = "integrity check failed: " + verdict;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
}  // namespace

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const fs::path& file, LogSink& log,
                                                               const std::string& timeStamp) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string error;
    bool busy = false;
    sqlite3* db = OpenAndCheck(file, error, busy);
    if (!db && busy) {
        log.Write(LogType::Error, "Settings file " + file.string() +
                                      " is in use by another running game (" + error + ")");
        return nullptr;
    }
    if (!db) {
        fs::path aside = file;
        aside += ".corrupt-" + timeStamp;
        for (int n = 1; fs::exists(aside, ec); ++n) {
            aside = file;
            aside += ".corrupt-" + timeStamp + "-" + std::to_string(n);
        }
        log.Write(LogType::Error, "Settings file " + file.string() + " is not a usable database (" +
                                      error + "); moved it to " + aside.string() +
                                      " and starting with defaults");
        fs::rename(file, aside, ec);
        for (const char* side : {"-wal", "-shm"}) {
            fs::path s = file;
            s += side;
            fs::path sa = aside;
            sa += side;
            if (fs::exists(s, ec)) fs::rename(s, sa, ec);
        }
        db = OpenAndCheck(file, error, busy);
        if (!db) {
            log.Write(LogType::Error,
                      "Could not create settings file " + file.string() + ": " + error);
            return nullptr;
        }
    }
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(db, file, log));
    if (!store->Prepare() || !store->LoadAll()) return nullptr;
    return store;
}

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, fs::path file, LogSink& log)
    : _db(db), _file(std::move(file)), _log(log) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    sqlite3_close(_db);
}

bool SqliteSettingsStore::Prepare() {
    if (sqlite3_prepare_v2(
            _db,
            "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value",
            -1, &_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(_db, "DELETE FROM settings WHERE key=?1", -1, &_delete, nullptr) !=
            SQLITE_OK) {
        _log.Write(LogType::Error, std::string("Settings database: ") + sqlite3_errmsg(_db));
        return false;
    }
    return true;
}

bool SqliteSettingsStore::LoadAll() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM settings", -1, &st, nullptr) !=
        SQLITE_OK)
        return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case kInt:
                _cache[key] = static_cast<std::int32_t>(sqlite3_column_int64(st, 2));
                break;
            case kFloat:
                _cache[key] = static_cast<float>(sqlite3_column_double(st, 2));
                break;
            default: {
                const unsigned char* txt = sqlite3_column_text(st, 2);
                int len = sqlite3_column_bytes(st, 2);
                _cache[key] = std::string(txt ? reinterpret_cast<const char*>(txt) : "",
                                          static_cast<std::size_t>(len));
            }
        }
    }
    sqlite3_finalize(st);
    return true;
}

void SqliteSettingsStore::Write(const std::string& key, const SettingValue& value) {
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(_upsert, 2, kInt);
        sqlite3_bind_int64(_upsert, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(_upsert, 2, kFloat);
        sqlite3_bind_double(_upsert, 3, *f);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(_upsert, 2, kString);
        sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(_upsert) != SQLITE_DONE) {
        _log.Write(LogType::Error,
                   "Settings write of '" + key + "' failed: " + sqlite3_errmsg(_db));
    }
    sqlite3_reset(_upsert);
    _cache[key] = value;
}

std::optional<std::int32_t> SqliteSettingsStore::GetInt(const std::string& key) const {
    return Lookup<std::int32_t>(_cache, key);
}
std::optional<float> SqliteSettingsStore::GetFloat(const std::string& key) const {
    return Lookup<float>(_cache, key);
}
std::optional<std::string> SqliteSettingsStore::GetString(const std::string& key) const {
    return Lookup<std::string>(_cache, key);
}
void SqliteSettingsStore::SetInt(const std::string& key, std::int32_t value) {
    Write(key, value);
}
void SqliteSettingsStore::SetFloat(const std::string& key, float value) {
    Write(key, value);
}
void SqliteSettingsStore::SetString(const std::string& key, const std::string& value) {
    Write(key, value);
}

void SqliteSettingsStore::DeleteKey(const std::string& key) {
    sqlite3_reset(_delete);
    sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_delete) != SQLITE_DONE)
        _log.Write(LogType::Error, std::string("Settings delete failed: ") + sqlite3_errmsg(_db));
    sqlite3_reset(_delete);
    _cache.erase(key);
}

void SqliteSettingsStore::DeleteAll() {
    if (!Exec(_db, "DELETE FROM settings"))
        _log.Write(LogType::Error, std::string("Settings clear failed: ") + sqlite3_errmsg(_db));
    _cache.clear();
}

}  // namespace engine
