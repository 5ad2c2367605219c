#include <libpq-fe.h>

#include <condition_variable>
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
                throw std::runtime_error("--db postgresql://...: cannot connect: " + why);
            }
            // The server's notices ("already exists, skipping") are not ours to print.
            PQsetNoticeProcessor(
                c, [](void*, const char*) {}, nullptr);
            idle.push_back(c);
        }
        Lease l(*this);
        // Several instances may start at once: the schema is made under a lock.
        Exec(l.c, "SELECT pg_advisory_lock(125)", {});
        Exec(l.c, Schema, {});
        Exec(l.c, "SELECT pg_advisory_unlock(125)", {});
    }
    ~PostgresAccountStore() override {
        for (PGconn* c : idle) PQfinish(c);
    }

    Account GuestLogin(const std::string& deviceId, const std::string& city,
                       const std::string& country, const std::string& tokenHash,
                       const std::string& referCode) override {
        Lease l(*this);
        Result r = Exec(
            l.c,
            std::string(
                "INSERT INTO accounts (device_id, refer_code, token_hash, city, country) "
                "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (device_id) DO UPDATE SET "
                "token_hash = EXCLUDED.token_hash, "
                "city = CASE WHEN EXCLUDED.city = '' THEN accounts.city ELSE EXCLUDED.city END, "
                "country = CASE WHEN EXCLUDED.country = '' THEN accounts.country "
                "ELSE EXCLUDED.country END RETURNING ") +
                Columns,
            {deviceId, referCode, tokenHash, city, country});
        Account a = ReadAccount(r.get());
        if (a.username.empty()) {
            Result named = Exec(
                l.c,
                std::string("UPDATE accounts SET username = 'Guest' || user_id WHERE user_id = "
                            "$1::integer AND username = '' RETURNING ") +
                    Columns,
                {std::to_string(a.userId)});
            if (PQntuples(named.get()) == 1) a = ReadAccount(named.get());
        }
        return a;
    }

    std::optional<Account> FindByTokenHash(const std::string& tokenHash) override {
        Lease l(*this);
        Result r =
            Exec(l.c, std::string("SELECT ") + Columns + " FROM accounts WHERE token_hash = $1",
                 {tokenHash});
        if (PQntuples(r.get()) != 1) return std::nullopt;
        return ReadAccount(r.get());
    }

    bool Exists(int userId) override {
        Lease l(*this);
        return PQntuples(Exec(l.c, "SELECT 1 FROM accounts WHERE user_id = $1::integer",
                              {std::to_string(userId)})
                             .get()) == 1;
    }

    void SetUserInfo(int userId, const std::string& username,
                     const std::string& avatarUrl) override {
        Lease l(*this);
        Exec(l.c, "UPDATE accounts SET username = $2, avatar_url = $3 WHERE user_id = $1::integer",
             {std::to_string(userId), username, avatarUrl});
    }

    void SetProfile(int userId, const std::string& profile) override {
        Lease l(*this);
        Exec(l.c, "UPDATE accounts SET profile = $2 WHERE user_id = $1::integer",
             {std::to_string(userId), profile});
    }

    bool SetReferUser(int userId, int referUser) override {
        Lease l(*this);
        Result r = Exec(l.c,
                        "UPDATE accounts SET refer_user = $2::integer WHERE user_id = $1::integer "
                        "AND refer_user = 0",
                        {std::to_string(userId), std::to_string(referUser)});
        return std::string(PQcmdTuples(r.get())) == "1";
    }

    void SetPushToken(int userId, const std::string& pushToken) override {
        Lease l(*this);
        Exec(l.c, "UPDATE accounts SET push_token = $2 WHERE user_id = $1::integer",
             {std::to_string(userId), pushToken});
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
            // A connection that broke is reset before it serves again.
            if (PQstatus(c) != CONNECTION_OK) PQreset(c);
            {
                std::lock_guard lock(store.mutex);
                store.idle.push_back(c);
            }
            store.freed.notify_one();
        }
        PostgresAccountStore& store;
        PGconn* c = nullptr;
    };

    static Result Exec(PGconn* c, const std::string& sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        Result r(PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("database: ") +
                                     PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY));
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
