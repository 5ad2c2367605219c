#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One account as the server keeps it; the token itself is never stored, only its hash.
struct Account {
    int userId = 0;
    std::string deviceId;
    std::string username;
    std::string avatarUrl;
    std::string city;
    std::string country;
    std::string referCode;
    int referUser = 0;
    std::string profile;
};

// Where the accounts live. Every call is one transaction, so several server processes
// may share one database: the server holds nothing between requests.
class AccountStore {
public:
    virtual ~AccountStore() = default;

    // The account of this device, made on its first login; its token is replaced by
    // `tokenHash`, honoured until `tokenExpires` (UTC seconds). City and country are kept
    // when given (non-empty). One device never gets a second account, however many
    // logins for it arrive at once: the device id is unique in the database.
    virtual Account GuestLogin(const std::string& deviceId, const std::string& city,
                               const std::string& country, const std::string& tokenHash,
                               std::int64_t tokenExpires, const std::string& referCode) = 0;
    // The account whose current token this is, while it has not expired at `now` (UTC
    // seconds). An older token of the account, replaced by a later login, is no one's.
    virtual std::optional<int> TokenOwner(const std::string& tokenHash, std::int64_t now) = 0;
    virtual bool Exists(int userId) = 0;
    virtual void SetUserInfo(int userId, const std::string& username,
                             const std::string& avatarUrl) = 0;
    virtual void SetProfile(int userId, const std::string& profile) = 0;
    // Sets the referrer once; false when the account already has one.
    virtual bool SetReferUser(int userId, int referUser) = 0;
    virtual void SetPushToken(int userId, const std::string& pushToken) = 0;
};

// Opens the store named by `--db`: a postgresql:// URL (with up to `connections` open at
// once) or a SQLite file path. Throws std::runtime_error with a message naming the
// database when it cannot be opened or prepared.
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& db, int connections);
std::unique_ptr<AccountStore> OpenPostgresAccountStore(const std::string& url, int connections);
