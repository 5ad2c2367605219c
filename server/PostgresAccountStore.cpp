#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "server/AccountStore.h"

namespace {
const char* const Schema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  user_id SERIAL PRIMARY KEY,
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
  token_expires BIGINT NOT NULL DEFAULT 0,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now()
))";

const char* const Columns =
    "user_id, device_id, username, avatar_url, city, country, refer_code, refer_user, profile";

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

Account ReadAccount(PGresult* r) {
    Account a;
    a.userId = std::stoi(PQgetvalue(r, 0, 0));
    a.deviceId = PQgetvalue(r, 0, 1);
    a.username = PQgetvalue(r, 0, 2);
    a.avatarUrl = PQgetvalue(r, 0, 3);
    a.city = PQgetvalue(r, 0, 4);
    a.country = PQgetvalue(r, 0, 5);
    a.referCode = PQgetvalue(r, 0, 6);
    a.referUser = std::stoi(PQgetvalue(r, 0, 7));
    a.profile = PQgetvalue(r, 0, 8);
    return a;
}

// The statements every connection prepares once, so a request costs one round trip
// per statement and the server parses no SQL while serving.
struct Prepared {
    const char* name;
    std::string sql;
};
const std::vector<Prepared>& Statements() {
    static const std::vector<Prepared> all = {
        // A returning device is one UPDATE; a new one an INSERT named after the id it
        // takes, so the guest name needs no second statement. The sequence is drawn only
        // for new devices. Two first logins of one device at once: one inserts, the
        // other finds nothing to update and conflicts, and is run again (see GuestLogin).
        {"login",
         std::string("WITH seen AS (UPDATE accounts SET token_hash = $3::text, "
                     "token_expires = $4::bigint, "
                     "city = CASE WHEN $5::text = '' THEN city ELSE $5::text END, "
                     "country = CASE WHEN $6::text = '' THEN country ELSE $6::text END "
                     "WHERE device_id = $1::text RETURNING ") +
             Columns +
             "), made AS (INSERT INTO accounts (user_id, device_id, username, refer_code, "
             "token_hash, token_expires, city, country) "
             "SELECT id, $1::text, 'Guest' || id, $2::text, $3::text, $4::bigint, $5::text, "
             "$6::text FROM (SELECT "
             "nextval(pg_get_serial_sequence('accounts', 'user_id'))::integer AS id "
             "WHERE NOT EXISTS (SELECT 1 FROM seen)) AS fresh "
             "ON CONFLICT (device_id) DO NOTHING RETURNING " +
             Columns + ") SELECT * FROM seen UNION ALL SELECT * FROM made"},
        {"owner", "SELECT user_id FROM accounts WHERE token_hash = $1 AND token_expires > $2"},
        {"exists", "SELECT 1 FROM accounts WHERE user_id = $1"},
        {"info", "UPDATE accounts SET username = $2, avatar_url = $3 WHERE user_id = $1"},
        {"profile", "UPDATE accounts SET profile = $2 WHERE user_id = $1"},
        {"refer", "UPDATE accounts SET refer_user = $2 WHERE user_id = $1 AND refer_user = 0"},
        {"push", "UPDATE accounts SET push_token = $2 WHERE user_id = $1"},
    };
    return all;
}

// A pool of connections, one per request being served; every statement is a single
// round trip with bound parameters, so instances sharing the database need no locks.
class PostgresAccountStore final : public AccountStore {
public:
    PostgresAccountStore(const std::string& url, int connections) {
        for (int i = 0; i < connections; ++i) {
            PGconn* c = PQconnectdb(url.c_str());
            if (PQstatus(c) != CONNECTION_OK) {
                // The URL may hold a password, so only the library's reason is given.
                const std::string why = PQerrorMessage(c);
                PQfinish(c);
                for (PGconn* made : idle) PQfinish(made);
                throw std::runtime_error("--db postgresql://...: cannot connect: " + why);
            }
            // The server's notices ("already exists, skipping") are not ours to print.
            PQsetNoticeProcessor(
                c, [](void*, const char*) {}, nullptr);
            idle.push_back(c);
        }
        {
            Lease l(*this);
            // Several instances may start at once: the schema is made under a lock.
            Exec(l.c, "SELECT pg_advisory_lock(125)", {});
            Exec(l.c, Schema, {});
            // Databases from before tokens expired: their tokens count as expired.
            Exec(l.c,
                 "ALTER TABLE accounts ADD COLUMN IF NOT EXISTS token_expires BIGINT NOT NULL "
                 "DEFAULT 0",
                 {});
            Exec(l.c, "SELECT pg_advisory_unlock(125)", {});
        }
        for (PGconn* c : idle) Prepare(c);
    }
    ~PostgresAccountStore() override {
        for (PGconn* c : idle) PQfinish(c);
    }

    Account GuestLogin(const std::string& deviceId, const std::string& city,
                       const std::string& country, const std::string& tokenHash,
                       std::int64_t tokenExpires, const std::string& referCode) override {
        Lease l(*this);
        const std::string expires = std::to_string(tokenExpires);
        // The second run sees the account the concurrent first login committed.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Result r = Run(l.c, "login", {deviceId, referCode, tokenHash, expires, city, country});
            if (PQntuples(r.get()) == 1) return ReadAccount(r.get());
        }
        throw std::runtime_error("database: the login found no account and could make none");
    }

    std::optional<int> TokenOwner(const std::string& tokenHash, std::int64_t now) override {
        Lease l(*this);
        Result r = Run(l.c, "owner", {tokenHash, std::to_string(now)});
        if (PQntuples(r.get()) != 1) return std::nullopt;
        return std::stoi(PQgetvalue(r.get(), 0, 0));
    }

    bool Exists(int userId) override {
        Lease l(*this);
        return PQntuples(Run(l.c, "exists", {std::to_string(userId)}).get()) == 1;
    }

    void SetUserInfo(int userId, const std::string& username,
                     const std::string& avatarUrl) override {
        Lease l(*this);
        Run(l.c, "info", {std::to_string(userId), username, avatarUrl});
    }

    void SetProfile(int userId, const std::string& profile) override {
        Lease l(*this);
        Run(l.c, "profile", {std::to_string(userId), profile});
    }

    bool SetReferUser(int userId, int referUser) override {
        Lease l(*this);
        Result r = Run(l.c, "refer", {std::to_string(userId), std::to_string(referUser)});
        return std::string(PQcmdTuples(r.get())) == "1";
    }

    void SetPushToken(int userId, const std::string& pushToken) override {
        Lease l(*this);
        Run(l.c, "push", {std::to_string(userId), pushToken});
    }

private:
    // A connection taken from the pool for one call, given back however the call ends.
    struct Lease {
        explicit Lease(PostgresAccountStore& s) : store(s) {
            std::unique_lock lock(store.mutex);
            store.freed.wait(lock, [this] { return !store.idle.empty(); });
            c = store.idle.back();
            store.idle.pop_back();
        }
        ~Lease() {
            // A connection that broke (the database restarted) is made again, with its
            // statements, before it serves again; if that fails too, the next call on it
            // fails and tries once more.
            if (PQstatus(c) != CONNECTION_OK) {
                PQreset(c);
                if (PQstatus(c) == CONNECTION_OK) {
                    try {
                        Prepare(c);
                    } catch (const std::exception&) {
                    }
                }
            }
            {
                std::lock_guard lock(store.mutex);
                store.idle.push_back(c);
            }
            store.freed.notify_one();
        }
        PostgresAccountStore& store;
        PGconn* c = nullptr;
    };

    static void Check(PGresult* r) {
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Only the primary message: the detail may quote a value, such as a token's hash.
            const char* why = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
            throw std::runtime_error(std::string("database: ") + (why ? why : "connection lost"));
        }
    }

    static void Prepare(PGconn* c) {
        for (const Prepared& p : Statements())
            Check(Result(PQprepare(c, p.name, p.sql.c_str(), 0, nullptr)).get());
    }

    static Result Exec(PGconn* c, const std::string& sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        Result r(PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
        Check(r.get());
        return r;
    }

    static Result Run(PGconn* c, const char* name, std::initializer_list<std::string> params) {
        const char* values[8];
        int n = 0;
        for (const auto& p : params) values[n++] = p.c_str();
        Result r(PQexecPrepared(c, name, n, values, nullptr, nullptr, 0));
        Check(r.get());
        return r;
    }

    std::mutex mutex;
    std::condition_variable freed;
    std::vector<PGconn*> idle;
};
}  // namespace

std::unique_ptr<AccountStore> OpenPostgresAccountStore(const std::string& url, int connections) {
    return std::make_unique<PostgresAccountStore>(url, connections);
}
