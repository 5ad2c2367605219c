#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "server/AccountStore.h"

namespace {
const char* const SqliteSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL UNIQUE,
  token_hash TEXT UNIQUE,
  username TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  country TEXT NOT NULL DEFAULT '',
  refer_code TEXT NOT NULL DEFAULT '',
  refer_user INTEGER NOT NULL DEFAULT 0,
  profile TEXT NOT NULL DEFAULT '',
  push_token TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);)";

const char* const SqliteColumns =
    "user_id, device_id, username, avatar_url, city, country, refer_code, refer_user, profile";

// A prepared statement, reset after each use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("database: cannot prepare a statement: ") +
                                     sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int v) {
        sqlite3_bind_int(stmt, i, v);
        return *this;
    }
    bool Step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("database: ") +
                                 sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    std::string Text(int c) const {
        const auto* t = sqlite3_column_text(stmt, c);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                 : std::string();
    }
    int Int(int c) const { return sqlite3_column_int(stmt, c); }
    int Changes() const { return sqlite3_changes(sqlite3_db_handle(stmt)); }

private:
    sqlite3_stmt* stmt = nullptr;
};

// Resets its statement however the use ends.
struct Use {
    explicit Use(Statement& s) : statement(s) {}
    ~Use() { statement.Reset(); }
    Statement& statement;
};

Account ReadAccount(const Statement& s) {
    Account a;
    a.userId = s.Int(0);
    a.deviceId = s.Text(1);
    a.username = s.Text(2);
    a.avatarUrl = s.Text(3);
    a.city = s.Text(4);
    a.country = s.Text(5);
    a.referCode = s.Text(6);
    a.referUser = s.Int(7);
    a.profile = s.Text(8);
    return a;
}

// One connection behind a lock: SQLite serialises writers anyway, and its reads take
// microseconds, well under what HTTP costs per request.
class SqliteAccountStore final : public AccountStore {
public:
    explicit SqliteAccountStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("--db " + path + ": cannot open: " + why);
        }
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL;", path);
        Exec("PRAGMA synchronous=NORMAL;", path);
        Exec(SqliteSchema, path);
        const std::string columns = SqliteColumns;
        byDevice = std::make_unique<Statement>(
            db, "SELECT " + columns + " FROM accounts WHERE device_id = ?1");
        insert = std::make_unique<Statement>(
            db, "INSERT INTO accounts (device_id, refer_code) VALUES (?1, ?2)");
        nameNew = std::make_unique<Statement>(
            db, "UPDATE accounts SET username = 'Guest' || user_id WHERE device_id = ?1");
        login = std::make_unique<Statement>(
            db,
            "UPDATE accounts SET token_hash = ?2, city = CASE WHEN ?3 = '' THEN city ELSE ?3 END, "
            "country = CASE WHEN ?4 = '' THEN country ELSE ?4 END WHERE device_id = ?1");
        byToken = std::make_unique<Statement>(
            db, "SELECT " + columns + " FROM accounts WHERE token_hash = ?1");
        exists = std::make_unique<Statement>(db, "SELECT 1 FROM accounts WHERE user_id = ?1");
        info = std::make_unique<Statement>(
            db, "UPDATE accounts SET username = ?2, avatar_url = ?3 WHERE user_id = ?1");
        profile =
            std::make_unique<Statement>(db, "UPDATE accounts SET profile = ?2 WHERE user_id = ?1");
        refer = std::make_unique<Statement>(
            db, "UPDATE accounts SET refer_user = ?2 WHERE user_id = ?1 AND refer_user = 0");
        push = std::make_unique<Statement>(
            db, "UPDATE accounts SET push_token = ?2 WHERE user_id = ?1");
        begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
        commit = std::make_unique<Statement>(db, "COMMIT");
        rollback = std::make_unique<Statement>(db, "ROLLBACK");
    }

    ~SqliteAccountStore() override {
        byDevice.reset();
        insert.reset();
        nameNew.reset();
        login.reset();
        byToken.reset();
        exists.reset();
        info.reset();
        profile.reset();
        refer.reset();
        push.reset();
        begin.reset();
        commit.reset();
        rollback.reset();
        sqlite3_close(db);
    }

    Account GuestLogin(const std::string& deviceId, const std::string& city,
                       const std::string& country, const std::string& tokenHash,
                       const std::string& referCode) override {
        std::lock_guard lock(mutex);
        Run(*begin);
        try {
            {
                Use u(*byDevice);
                byDevice->Bind(1, deviceId);
                if (!byDevice->Step()) {
                    Use i(*insert);
                    insert->Bind(1, deviceId).Bind(2, referCode);
                    insert->Step();
                    Use n(*nameNew);
                    nameNew->Bind(1, deviceId);
                    nameNew->Step();
                }
            }
            {
                Use l(*login);
                login->Bind(1, deviceId).Bind(2, tokenHash).Bind(3, city).Bind(4, country);
                login->Step();
            }
            Account a;
            {
                Use u(*byDevice);
                byDevice->Bind(1, deviceId);
                byDevice->Step();
                a = ReadAccount(*byDevice);
            }
            Run(*commit);
            return a;
        } catch (...) {
            Run(*rollback);
            throw;
        }
    }

    std::optional<Account> FindByTokenHash(const std::string& tokenHash) override {
        std::lock_guard lock(mutex);
        Use u(*byToken);
        byToken->Bind(1, tokenHash);
        if (!byToken->Step()) return std::nullopt;
        return ReadAccount(*byToken);
    }

    bool Exists(int userId) override {
        std::lock_guard lock(mutex);
        Use u(*exists);
        exists->Bind(1, userId);
        return exists->Step();
    }

    void SetUserInfo(int userId, const std::string& username,
                     const std::string& avatarUrl) override {
        std::lock_guard lock(mutex);
        Use u(*info);
        info->Bind(1, userId).Bind(2, username).Bind(3, avatarUrl);
        info->Step();
    }

    void SetProfile(int userId, const std::string& value) override {
        std::lock_guard lock(mutex);
        Use u(*profile);
        profile->Bind(1, userId).Bind(2, value);
        profile->Step();
    }

    bool SetReferUser(int userId, int referUser) override {
        std::lock_guard lock(mutex);
        Use u(*refer);
        refer->Bind(1, userId).Bind(2, referUser);
        refer->Step();
        return refer->Changes() > 0;
    }

    void SetPushToken(int userId, const std::string& pushToken) override {
        std::lock_guard lock(mutex);
        Use u(*push);
        push->Bind(1, userId).Bind(2, pushToken);
        push->Step();
    }

private:
    void Exec(const char* sql, const std::string& path) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("--db " + path + ": " + why);
        }
    }
    static void Run(Statement& s) {
        Use u(s);
        s.Step();
    }

    sqlite3* db = nullptr;
    std::mutex mutex;
    std::unique_ptr<Statement> byDevice, insert, nameNew, login, byToken, exists, info, profile,
        refer, push, begin, commit, rollback;
};
}  // namespace

std::unique_ptr<AccountStore> OpenAccountStore(const std::string& db, int connections) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
        return OpenPostgresAccountStore(db, connections);
    return std::make_unique<SqliteAccountStore>(db);
}
