/*
 * Turns the account server's JSON answers into User, IPInfo and GameConfigs records and carries
 * the account requests to it. Parsing goes through Object and Take, which give either a whole
 * record or none, so a completion sees a transport error and an unreadable answer as the same
 * failure. UserServiceStub sends through the NetworkManager and works on an IpInfoGroup it does
 * not own: an address record already there when the guest login starts adds its city and country.
 * UserServiceMockup answers the same calls without a network, and DeviceIdentity supplies the
 * device_id for both logins.
 */
#include "services/UserService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <fstream>

#include "framework/LDebug.h"
#include "framework/PlayerDataStorage.h"
#include "services/NetworkManager.h"
#include "services/NetworkSetting.h"
#include "services/Sha256.h"

namespace {
using json = nlohmann::json;

// Copies a member when it has the field's type; false when it is there with another.
template <class T>
bool Take(const json& j, const char* name, T& out) {
    const auto it = j.find(name);
    // A missing or null member counts as success and leaves the field at its default, so the
    // server may omit what it has no value for.
    if (it == j.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        // The range is checked in 64 bits before narrowing: 3000000000 is refused instead of
        // wrapping to a negative int. A number written as 5.0 is not an integer here and is
        // refused too.
        if (!it->is_number_integer() || it->get<long long>() < INT32_MIN ||
            it->get<long long>() > INT32_MAX)
            return false;
        out = it->get<int>();
    } else if constexpr (std::is_same_v<T, float>) {
        // Integers pass as well, so a longitude sent as plain 12 is read as 12.0.
        if (!it->is_number()) return false;
        out = it->get<float>();
    } else {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    }
    return true;
}

std::optional<json> Object(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so the next test covers broken text, arrays and bare values alike.
    json j = json::parse(*text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

// Returned by reference so that SetForTests can write through it; while it is empty,
// UniqueIdentifier uses the machine's id.
std::string& TestDevice() {
    static std::string id;
    return id;
}
}  // namespace

User User::Make() {
    User u;
    u.Type = PlayerDataStorage::GetUserType();
    return u;
}

std::optional<int> User::GetHeadID() const {
    // At most nine digits are let through, so the largest value is 999999999, which fits an int
    // and keeps stoi from throwing. "12" gives 12, while a picture's URL gives no head id.
    if (avatar_url.empty() || avatar_url.size() > 9 ||
        avatar_url.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(avatar_url);
}

// The ordered JSON type keeps the members in the order they are assigned here. The keys must match
// those in Parse, which does not read back IsFetchFormService and Type.
nlohmann::ordered_json User::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["IsFetchFormService"] = IsFetchFormService;
    j["Type"] = Type;
    j["user_id"] = user_id;
    j["username"] = username;
    j["avatar_url"] = avatar_url;
    j["balance"] = balance;
    j["balance_token"] = balance_token;
    j["balance_energy"] = balance_energy;
    j["device_id"] = device_id;
    j["facebook_id"] = facebook_id;
    j["gp_id"] = gp_id;
    j["city"] = city;
    j["country"] = country;
    j["gender"] = gender;
    j["email"] = email;
    j["token"] = token;
    j["refer_code"] = refer_code;
    j["refer_user"] = refer_user;
    j["profile"] = profile;
    j["isInvited"] = isInvited;
    j["InvitedCode"] = InvitedCode;
    j["ranking_tokens"] = ranking_tokens;
    j["ranking"] = ranking;
    j["can_redeem"] = can_redeem;
    return j;
}

std::optional<User> User::Parse(const std::string& text) {
    const auto j = Object(text);
    if (!j) return std::nullopt;
    // Starting from Make gives the record the stored user type, whatever Type the text holds.
    User u = Make();
    // The chain stops at the first member of the wrong type, and the half-filled record is then
    // dropped. A new field needs a line here and one in ToJson.
    const bool ok =
        Take(*j, "user_id", u.user_id) && Take(*j, "username", u.username) &&
        Take(*j, "avatar_url", u.avatar_url) && Take(*j, "balance", u.balance) &&
        Take(*j, "balance_token", u.balance_token) &&
        Take(*j, "balance_energy", u.balance_energy) && Take(*j, "device_id", u.device_id) &&
        Take(*j, "facebook_id", u.facebook_id) && Take(*j, "gp_id", u.gp_id) &&
        Take(*j, "city", u.city) && Take(*j, "country", u.country) &&
        Take(*j, "gender", u.gender) && Take(*j, "email", u.email) && Take(*j, "token", u.token) &&
        Take(*j, "refer_code", u.refer_code) && Take(*j, "refer_user", u.refer_user) &&
        Take(*j, "profile", u.profile) && Take(*j, "isInvited", u.isInvited) &&
        Take(*j, "InvitedCode", u.InvitedCode) && Take(*j, "ranking_tokens", u.ranking_tokens) &&
        Take(*j, "ranking", u.ranking) && Take(*j, "can_redeem", u.can_redeem);
    if (!ok) return std::nullopt;
    return u;
}

std::optional<IPInfo> IPInfo::Parse(const std::string& text) {
    const auto j = Object(text);
    if (!j) return std::nullopt;
    IPInfo i;
    // country_code and countryCode are separate members, so an answer using either spelling fills
    // its own field and leaves the other empty.
    const bool ok =
        Take(*j, "ip", i.ip) && Take(*j, "city", i.city) && Take(*j, "region", i.region) &&
        Take(*j, "country", i.country) && Take(*j, "country_code", i.country_code) &&
        Take(*j, "countryCode", i.countryCode) && Take(*j, "country_name", i.country_name) &&
        Take(*j, "in_eu", i.in_eu) && Take(*j, "postal", i.postal) &&
        Take(*j, "longitude", i.longitude) && Take(*j, "latitude", i.latitude) &&
        Take(*j, "timezone", i.timezone) && Take(*j, "currency", i.currency) &&
        Take(*j, "languages", i.languages) && Take(*j, "org", i.org);
    if (!ok) return std::nullopt;
    return i;
}

std::optional<GameConfigs> GameConfigs::Parse(const std::string& text) {
    const auto j = Object(text);
    if (!j) return std::nullopt;
    GameConfigs c;
    if (!Take(*j, "canRedeem", c.canRedeem)) return std::nullopt;
    // The whole object is kept, so members without a field of their own can still be looked up in
    // it.
    c.document = *j;
    return c;
}

int AbstractUserService::GetUserType() const {
    return PlayerDataStorage::GetUserType();
}

// Sends a fresh record holding the device id and, if known, the place; the answer is a complete
// User parsed anew, not a merge into the one sent.
void UserServiceStub::GuestLogin(std::function<void(std::optional<User>, bool)> onCompleted) {
    User u = User::Make();
    // A different suffix makes the same machine send a different device_id.
    u.device_id = DeviceIdentity::UniqueIdentifier() + _suffix;
    // The first record is preferred over the second. With neither present the pointer is null and
    // the login goes out with city and country empty; it does not wait for them.
    if (const IPInfo* ip = _ips.GetValidIp()) {
        u.city = ip->city;
        u.country = ip->country;
    }
    NetworkManager::Instance()->Post("auth/signinD", u.ToJson().dump(),
                                     [onCompleted = std::move(onCompleted)](
                                         bool hasError, const std::optional<std::string>& text) {
                                         // An absent body becomes an empty text, which is not
                                         // JSON, so it ends in the failure branch below.
                                         auto user = hasError ? std::nullopt
                                                              : User::Parse(text.value_or(""));
                                         if (!user) {
                                             onCompleted(std::nullopt, false);
                                             return;
                                         }
                                         // Parse leaves this flag false, so it must be set after
                                         // parsing to mark the record as one that came from the
                                         // server.
                                         user->IsFetchFormService = true;
                                         user->Type = PlayerDataStorage::GetUserType();
                                         onCompleted(user, true);
                                     });
}

void UserServiceStub::FetchGameConfig(
    std::function<void(std::optional<GameConfigs>, bool)> onCompleted) {
    NetworkManager::Instance()->Get(
        "game/config2", [onCompleted = std::move(onCompleted)](
                            bool hasError, const std::optional<std::string>& text) {
            auto config = hasError ? std::nullopt : GameConfigs::Parse(text.value_or(""));
            // Success means a config was parsed: a request that went through but brought an
            // unreadable body still reports false.
            onCompleted(config, config.has_value());
        });
}

namespace {
// A configured address is used whole; otherwise the path is appended to the API host, so `own`
// must fit directly behind it.
std::string IpUrl(const std::string& setting, const char* own) {
    return setting.empty() ? Configs::apiHost + own : setting;
}
}  // namespace

void UserServiceStub::FetchIPInfo1(std::function<void(std::optional<IPInfo>, bool)> onCompleted) {
    NetworkManager::Instance()->Get(
        IpUrl(NetworkSetting::Instance().IpInfoUrl1, "ip/1"),
        [this, onCompleted = std::move(onCompleted)](bool hasError,
                                                     const std::optional<std::string>& text) {
            auto info = hasError ? std::nullopt : IPInfo::Parse(text.value_or(""));
            // Stored before the completion runs, so a login started from the completion already
            // finds the record. A failed fetch leaves an earlier one in place.
            if (info) _ips.IPInfo_1 = info;
            onCompleted(info, info.has_value());
        },
        true);
}

void UserServiceStub::FetchIPInfo2(std::function<void(std::optional<IPInfo>, bool)> onCompleted) {
    NetworkManager::Instance()->Get(
        IpUrl(NetworkSetting::Instance().IpInfoUrl2, "ip/2"),
        [onCompleted = std::move(onCompleted)](bool hasError,
                                               const std::optional<std::string>& text) {
            auto info = hasError ? std::nullopt : IPInfo::Parse(text.value_or(""));
            onCompleted(info, info.has_value());
        },
        true);
}

void UserServiceStub::UpdateUserInfo(std::function<void(bool)> onCompleted,
                                     const std::string& userName, const std::string& avatarURL) {
    NetworkManager::Instance()->Post(
        "/user/info", json{{"username", userName}, {"avatar_url", avatarURL}}.dump(),
        [onCompleted = std::move(onCompleted)](bool hasError, const std::optional<std::string>&) {
            // Only the transport result counts; the body is not read. The completion may be empty,
            // and calling an empty std::function would throw.
            if (onCompleted) onCompleted(!hasError);
        });
}

// If A is in flight when B and then C arrive, C overwrites B, and C is sent once A is answered; B
// never goes out. Callers must therefore pass the full document, not a change to it.
void UserServiceStub::UpdateUserProfile(const std::string& profile) {
    if (_profileInFlight) {
        _pendingProfile = profile;
        return;
    }
    SendProfile(profile);
}

void UserServiceStub::SendProfile(const std::string& profile) {
    _profileInFlight = true;
    // The answer may arrive after this service is gone. _alive has no other owner, so the weak
    // pointer expires with the service, and the callback tests it before it touches a member.
    std::weak_ptr<bool> alive = _alive;
    NetworkManager::Instance()->Post(
        "/user/updateUserProfile", json{{"profile", profile}}.dump(),
        [this, alive](bool hasError, const std::optional<std::string>& text) {
            LDebug::Log("User",
                        std::string(hasError ? "updateUserProfile err:" : "updateUserProfile :") +
                            text.value_or(""));
            if (alive.expired()) return;
            // Cleared after a failure as well, or no later profile could be sent. The failed text
            // itself is not sent again.
            _profileInFlight = false;
            if (_pendingProfile) {
                const std::string next = std::move(*_pendingProfile);
                // Moving the string out leaves the optional engaged; without the reset the next
                // answer would send a leftover text.
                _pendingProfile.reset();
                SendProfile(next);
            }
        });
}

// The id travels as a JSON string, 42 becoming {"refer_user":"42"}, and the null completion means
// the answer is ignored.
void UserServiceStub::SetReferUser(int userId) {
    NetworkManager::Instance()->Post(
        "/user/refer/set", "{\"refer_user\":\"" + std::to_string(userId) + "\"}", nullptr);
}

// The completion runs before this call returns, so the caller's state must be ready beforehand.
// The name does not contain "Guest", so NeedChangeName is false for this user.
void UserServiceMockup::GuestLogin(std::function<void(std::optional<User>, bool)> onCompleted) {
    User u = User::Make();
    u.device_id = DeviceIdentity::UniqueIdentifier();
    u.username = "MockupLoginName";
    onCompleted(u, true);
}

void UserServiceMockup::FetchGameConfig(
    std::function<void(std::optional<GameConfigs>, bool)> onCompleted) {
    onCompleted(GameConfigs{}, true);
}

// Reports success even when no host address was found; ip is then empty.
void UserServiceMockup::FetchIPInfo1(std::function<void(std::optional<IPInfo>, bool)> onCompleted) {
    IPInfo i;
    i.ip = DeviceIdentity::HostAddress();
    onCompleted(i, true);
}

void UserServiceMockup::FetchIPInfo2(std::function<void(std::optional<IPInfo>, bool)> onCompleted) {
    FetchIPInfo1(std::move(onCompleted));
}

void UserServiceMockup::UpdateUserInfo(std::function<void(bool)> onCompleted, const std::string&,
                                       const std::string&) {
    if (onCompleted) onCompleted(true);
}

std::string DeviceIdentity::UniqueIdentifier() {
    // Tested on each call, outside the cached value, so an override works even after the real id
    // has been computed, and clearing it brings the real one back.
    if (!TestDevice().empty()) return TestDevice();
    static const std::string id = [] {
        std::string machine;
        // The first file with a non-empty first line wins.
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(path);
            if (in && std::getline(in, machine) && !machine.empty()) break;
        }
        if (machine.empty()) {
            char host[256] = {};
            // One byte is held back so that a truncated name still ends in a zero.
            gethostname(host, sizeof host - 1);
            machine = host;
        }
        // Hashed with the game's name: the machine's own id never leaves it.
        const std::string salted = "lineholds:" + machine;
        // The digest depends on the prefix as well as the machine, so changing either the prefix
        // or the length kept below gives each device a new id.
        const Sha256Digest digest = Sha256(salted);
        static const char Hex[] = "0123456789abcdef";
        std::string out;
        // The first 16 bytes become 32 hex digits, high half first: 0xAF gives "af".
        for (unsigned int i = 0; i < 16; ++i) {
            out += Hex[digest[i] >> 4];
            out += Hex[digest[i] & 15];
        }
        return out;
    }();
    return id;
}

void DeviceIdentity::SetForTests(std::string id) {
    TestDevice() = std::move(id);
}

std::string DeviceIdentity::HostAddress() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return "";
    // Each usable address overwrites the one before, so the resolver's order decides the result.
    std::string last;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where =
            a->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
        // The family is tested first, so `where` is not read for an address of another kind.
        if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
            inet_ntop(a->ai_family, where, text, sizeof text))
            last = text;
    }
    // The list belongs to this function; `last` is a copy and outlives it.
    freeaddrinfo(list);
    return last;
}
