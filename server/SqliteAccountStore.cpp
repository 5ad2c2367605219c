/*
 * Keeps guest accounts in one SQLite table, and picks PostgreSQL instead when the database string
 * has its URL form. The constructor prepares the file, a second connection for checkpoints and the
 * statements that requests reuse. A request locks the store, binds its statement, steps it and
 * copies the result out before the statement is reset. A commit that leaves the write-ahead log
 * long wakes a background thread, which checkpoints over the second connection. At shutdown that
 * thread must end before its connection closes, and the statements must go before theirs.
 */
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "server/AccountStore.h"

namespace {
// The login's upsert relies on device_id being UNIQUE. A refer_user of 0 stands for no referrer
// yet, which the referral update tests for.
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
  token_expires INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);)";

// ReadAccount reads these by position, so a change of order here needs the same change there.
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
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
        // string may be gone before Step.
        sqlite3_bind_text(stmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int v) {
        sqlite3_bind_int(stmt, i, v);
        return *this;
    }
    Statement& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished; a plain UPDATE
    // therefore gives false on success. Errors throw.
    bool Step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("database: ") +
                                 sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
    void Reset() {
        sqlite3_reset(stmt);
        // A reset alone keeps the old bindings, so they are cleared separately.
        sqlite3_clear_bindings(stmt);
    }
    // Columns count from 0, unlike parameters. NULL becomes an empty string, and the byte count
    // keeps text with embedded zero bytes whole.
    std::string Text(int c) const {
        const auto* t = sqlite3_column_text(stmt, c);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                 : std::string();
    }
    int Int(int c) const { return sqlite3_column_int(stmt, c); }
    // Counts the connection's latest finished write, so read it before the lock is released and
    // another request writes.
    int Changes() const { return sqlite3_changes(sqlite3_db_handle(stmt)); }

private:
    sqlite3_stmt* stmt = nullptr;
};

// Resets its statement however the use ends.
struct Use {
    explicit Use(Statement& s) : statement(s) {}
    // Each method declares its Use after the lock, so it is destroyed first and the reset still
    // runs under the mutex.
    ~Use() { statement.Reset(); }
    Statement& statement;
};

// Copies the current row out; the next Step or Reset invalidates the column data.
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
            // A failed open usually still yields a handle, which holds the message and must be
            // closed. The text is copied before that.
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("--db " + path + ": cannot open: " + why);
        }
        // Wait up to 5000 ms for a lock held by another connection before a statement fails as
        // busy.
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL;", path);
        Exec("PRAGMA synchronous=NORMAL;", path);
        // Checkpoints (the one step that syncs the disk) run on a thread of their own,
        // so no request waits behind one while holding the database.
        Exec("PRAGMA wal_autocheckpoint=0;", path);
        // This leaves an existing table as it is, hence the separate check for the newer column
        // below.
        Exec(SqliteSchema, path);
        // Databases from before tokens expired: their tokens count as expired.
        if (!HasColumn("token_expires"))
            Exec("ALTER TABLE accounts ADD COLUMN token_expires INTEGER NOT NULL DEFAULT 0;", path);
        if (sqlite3_open_v2(path.c_str(), &checkpointDb,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            const std::string why = checkpointDb ? sqlite3_errmsg(checkpointDb) : "out of memory";
            sqlite3_close(checkpointDb);
            sqlite3_close(db);
            throw std::runtime_error("--db " + path + ": cannot open: " + why);
        }
        sqlite3_busy_timeout(checkpointDb, 5000);
        sqlite3_wal_hook(db, &SqliteAccountStore::WalGrew, this);
        // The thread uses checkpointDb, so it starts once that connection is open.
        checkpointer = std::thread([this] { Checkpoints(); });
        const std::string columns = SqliteColumns;
        // One statement: a new device takes the next id and is named after it, a known
        // one gets its new token. It runs as one write transaction, so the id it
        // reads is still the next one when it inserts. (Not the sequence table: an
        // upsert that updates still moves that on, and ids would be spent per login.)
        // MAX stands alone in its subquery: so it reads the last row, not every row.
        login = std::make_unique<Statement>(
            db,
            "INSERT INTO accounts (user_id, device_id, username, refer_code, token_hash, "
            "token_expires, city, country) SELECT next, ?1, 'Guest' || next, ?6, ?2, ?5, ?3, ?4 "
            "FROM (SELECT COALESCE((SELECT MAX(user_id) FROM accounts), 0) + 1 AS next) "
            "WHERE true ON CONFLICT (device_id) DO UPDATE SET token_hash = excluded.token_hash, "
            "token_expires = excluded.token_expires, "
            "city = CASE WHEN excluded.city = '' THEN city ELSE excluded.city END, "
            "country = CASE WHEN excluded.country = '' THEN country ELSE excluded.country END "
            "RETURNING " +
                columns);
        // The comparison is strict: a token with token_expires 1000 is accepted at 999 and refused
        // at 1000.
        byToken = std::make_unique<Statement>(
            db, "SELECT user_id FROM accounts WHERE token_hash = ?1 AND token_expires > ?2");
        exists = std::make_unique<Statement>(db, "SELECT 1 FROM accounts WHERE user_id = ?1");
        info = std::make_unique<Statement>(
            db, "UPDATE accounts SET username = ?2, avatar_url = ?3 WHERE user_id = ?1");
        profile =
            std::make_unique<Statement>(db, "UPDATE accounts SET profile = ?2 WHERE user_id = ?1");
        // Testing for 0 inside the UPDATE makes check and write one step, so the first referrer
        // stays.
        refer = std::make_unique<Statement>(
            db, "UPDATE accounts SET refer_user = ?2 WHERE user_id = ?1 AND refer_user = 0");
        push = std::make_unique<Statement>(
            db, "UPDATE accounts SET push_token = ?2 WHERE user_id = ?1");
    }

    ~SqliteAccountStore() override {
        {
            // Setting the flag under the lock keeps it from slipping in between the thread's test
            // and its wait, where the wake-up would be lost.
            std::lock_guard lock(checkpointMutex);
            stopping = true;
        }
        checkpointWanted.notify_one();
        checkpointer.join();
        sqlite3_close(checkpointDb);
        // Members are destroyed only after this body, but sqlite3_close refuses a connection with
        // live statements, so they are released by hand first.
        login.reset();
        byToken.reset();
        exists.reset();
        info.reset();
        profile.reset();
        refer.reset();
        push.reset();
        sqlite3_close(db);
    }

    // With 41 as the highest id, a new device becomes user 42, named Guest42; in an empty table it
    // becomes 1. A known device keeps its id, name and refer code, and an empty city or country
    // leaves the stored one. Only a clash on device_id turns into an update: a token hash that
    // another account holds makes Step throw.
    Account GuestLogin(const std::string& deviceId, const std::string& city,
                       const std::string& country, const std::string& tokenHash,
                       std::int64_t tokenExpires, const std::string& referCode) override {
        std::lock_guard lock(mutex);
        Use l(*login);
        login->Bind(1, deviceId)
            .Bind(2, tokenHash)
            .Bind(3, city)
            .Bind(4, country)
            .Bind(5, tokenExpires);
        login->Bind(6, referCode);
        if (!login->Step()) throw std::runtime_error("database: the login returned no account");
        Account a = ReadAccount(*login);
        // RETURNING hands out the row before the statement is done: stepping to its end
        // is what commits it.
        while (login->Step()) {
        }
        return a;
    }

    // An unknown token and an expired one both give nullopt. The time must be in the same unit as
    // the expiry given to GuestLogin.
    std::optional<int> TokenOwner(const std::string& tokenHash, std::int64_t now) override {
        std::lock_guard lock(mutex);
        Use u(*byToken);
        byToken->Bind(1, tokenHash).Bind(2, now);
        if (!byToken->Step()) return std::nullopt;
        return byToken->Int(0);
    }

    bool Exists(int userId) override {
        std::lock_guard lock(mutex);
        Use u(*exists);
        exists->Bind(1, userId);
        return exists->Step();
    }

    // An id without an account matches no row and is not reported; SetProfile and SetPushToken
    // behave the same way.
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

    // For a user with no referrer, a call with 3 changes one row and returns true; a later call
    // with 5 matches none and returns false, as does an unknown user.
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
            // SQLite allocated this message, so it is copied before being freed.
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("--db " + path + ": " + why);
        }
    }
    // After each commit, with the log's length in pages: past about 4 MB it is folded
    // back into the database file.
    static int WalGrew(void* self, sqlite3*, const char*, int pages) {
        // Runs on the committing thread, inside Step and with the store's mutex held, so it only
        // raises a flag and leaves the slow work to the other thread.
        auto* store = static_cast<SqliteAccountStore*>(self);
        // At SQLite's default page size of 4096 bytes, 1000 pages are 4,096,000 bytes.
        if (pages >= 1000) {
            {
                std::lock_guard lock(store->checkpointMutex);
                store->checkpointDue = true;
            }
            store->checkpointWanted.notify_one();
        }
        // An error returned here would surface in the statement that made the commit.
        return SQLITE_OK;
    }
    void Checkpoints() {
        std::unique_lock lock(checkpointMutex);
        while (true) {
            checkpointWanted.wait(lock, [this] { return checkpointDue || stopping; });
            // Stopping wins over a checkpoint that is still due, so shutdown does not wait for
            // another round.
            if (stopping) return;
            // Cleared before the work starts, so a commit that asks during a checkpoint brings
            // another round. Several requests before then merge into one.
            checkpointDue = false;
            // Held through the checkpoint, this lock would stall WalGrew and with it the request
            // that is committing.
            lock.unlock();
            // Passive: it copies what no reader still needs and never blocks a writer.
            sqlite3_wal_checkpoint_v2(checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            lock.lock();
        }
    }
    bool HasColumn(const std::string& name) {
        Statement s(db, "SELECT 1 FROM pragma_table_info('accounts') WHERE name = ?1");
        s.Bind(1, name);
        return s.Step();
    }

    sqlite3* db = nullptr;
    // Guards the prepared statements as well as db, since their bindings and current row are
    // shared by all callers.
    std::mutex mutex;
    sqlite3* checkpointDb = nullptr;
    std::thread checkpointer;
    // Guards checkpointDue and stopping. A committing request takes it while holding mutex, so
    // never take them in the opposite order.
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;
    bool stopping = false;
    std::unique_ptr<Statement> login, byToken, exists, info, profile, refer, push;
};
}  // namespace

// Searching backwards from position 0 tests the prefix alone. The connection count matters only to
// PostgreSQL; here requests share one connection.
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& db, int connections) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
        return OpenPostgresAccountStore(db, connections);
    return std::make_unique<SqliteAccountStore>(db);
}
