#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class UserType : int { Novice = 0, OldHand = 1 };

// The account's user record as the server sends it; written in declaration order.
struct User {
    bool IsFetchFormService = false;
    int Type = 0;
    int user_id = 0;
    std::string username;
    std::string avatar_url;
    int balance = 0;
    int balance_token = 0;
    int balance_energy = 0;
    std::string device_id;
    std::string facebook_id;
    std::string gp_id;
    std::string city;
    std::string country;
    int gender = 0;
    std::string email;
    std::string token;
    std::string refer_code;
    int refer_user = 0;
    std::string profile;
    bool isInvited = false;
    std::string InvitedCode;
    int ranking_tokens = 0;
    int ranking = 0;
    bool can_redeem = false;

    // A fresh record: not from the server, of the stored user type.
    static User Make();
    bool NeedChangeName() const {
        return username.empty() || username.find("Guest") != std::string::npos;
    }
    bool IsOwnHead() const { return !avatar_url.empty(); }
    std::optional<int> GetHeadID() const;
    const std::string& GetUserName() const { return username; }

    nlohmann::ordered_json ToJson() const;
    // Absent when the text is not a JSON object or a member has the wrong type.
    static std::optional<User> Parse(const std::string& text);
};

struct IPInfo {
    std::string ip, city, region, country, country_code, countryCode, country_name;
    bool in_eu = false;
    std::string postal;
    float longitude = 0, latitude = 0;
    std::string timezone, currency, languages, org;

    static std::optional<IPInfo> Parse(const std::string& text);
};

struct IpInfoGroup {
    std::optional<IPInfo> IPInfo_1;
    std::optional<IPInfo> IPInfo_2;
    bool HaveValidIp() const { return IPInfo_1 || IPInfo_2; }
    const IPInfo* GetValidIp() const {
        return IPInfo_1 ? &*IPInfo_1 : IPInfo_2 ? &*IPInfo_2 : nullptr;
    }
};

// The server configuration; the game reads only canRedeem, the rest is kept as sent.
struct GameConfigs {
    bool canRedeem = false;
    nlohmann::json document = nlohmann::json::object();

    static std::optional<GameConfigs> Parse(const std::string& text);
};

// The account operations' transport: the server or a local stand-in. Each completion
// is called once, on the main thread.
class AbstractUserService {
public:
    virtual ~AbstractUserService() = default;
    virtual void GuestLogin(std::function<void(std::optional<User>, bool)> onCompleted) = 0;
    virtual void FetchGameConfig(
        std::function<void(std::optional<GameConfigs>, bool)> onCompleted) = 0;
    virtual void FetchIPInfo1(std::function<void(std::optional<IPInfo>, bool)> onCompleted) = 0;
    virtual void FetchIPInfo2(std::function<void(std::optional<IPInfo>, bool)> onCompleted) = 0;
    virtual void UpdateUserInfo(std::function<void(bool)> onCompleted, const std::string& userName,
                                const std::string& avatarURL) = 0;
    virtual void UpdateUserProfile(const std::string& profile) = 0;
    virtual void SetReferUser(int userId) = 0;
    int GetUserType() const;
};

// Talks to the account server through the NetworkManager.
class UserServiceStub : public AbstractUserService {
public:
    // `deviceSuffix` is GameConfig's DebugUserString; `ips` the local user's records,
    // whose city and country go with the login when already known.
    UserServiceStub(std::string deviceSuffix, IpInfoGroup& ips)
        : _suffix(std::move(deviceSuffix)), _ips(ips) {}
    void GuestLogin(std::function<void(std::optional<User>, bool)> onCompleted) override;
    void FetchGameConfig(
        std::function<void(std::optional<GameConfigs>, bool)> onCompleted) override;
    void FetchIPInfo1(std::function<void(std::optional<IPInfo>, bool)> onCompleted) override;
    void FetchIPInfo2(std::function<void(std::optional<IPInfo>, bool)> onCompleted) override;
    void UpdateUserInfo(std::function<void(bool)> onCompleted, const std::string& userName,
                        const std::string& avatarURL) override;
    void UpdateUserProfile(const std::string& profile) override;
    void SetReferUser(int userId) override;

private:
    void SendProfile(const std::string& profile);
    std::string _suffix;
    IpInfoGroup& _ips;
    // One profile upload at a time, the newest text waiting behind it: two uploads in
    // flight could land out of order and leave the server an older document.
    bool _profileInFlight = false;
    std::optional<std::string> _pendingProfile;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Answers locally, for a game without a server.
class UserServiceMockup : public AbstractUserService {
public:
    void GuestLogin(std::function<void(std::optional<User>, bool)> onCompleted) override;
    void FetchGameConfig(
        std::function<void(std::optional<GameConfigs>, bool)> onCompleted) override;
    void FetchIPInfo1(std::function<void(std::optional<IPInfo>, bool)> onCompleted) override;
    void FetchIPInfo2(std::function<void(std::optional<IPInfo>, bool)> onCompleted) override;
    void UpdateUserInfo(std::function<void(bool)> onCompleted, const std::string& userName,
                        const std::string& avatarURL) override;
    void UpdateUserProfile(const std::string&) override {}
    void SetReferUser(int) override {}
};

// The device's own identity: a hash of the machine's id, so that it outlives the game's
// saved settings as a phone's identifier outlives a reinstall. Tests may set it.
class DeviceIdentity {
public:
    static std::string UniqueIdentifier();
    static void SetForTests(std::string id);
    // The last IPv4 or IPv6 address of the host's own name, or "".
    static std::string HostAddress();
};
