#pragma once
#include <optional>
#include <string>

#include "engine/Event.h"
#include "framework/PersistenceData.h"
#include "services/UserService.h"

// The local user of this run: the account record and its token, the IP records and
// the last server configuration. Owned by the application root.
class LocalUserData {
public:
    LocalUserData();

    std::string Token;
    IpInfoGroup IpGroup;
    ::User User = ::User::Make();
    std::optional<GameConfigs> NetGameConfig;
    std::string AppsFlyShareLink;
    PersistenceData<std::int32_t> PlayerHeadID{"LocalUserData_PlayerHeadID", 0};
    engine::Event<bool> OnCanRedeemValueChange;

    void SetToken(const std::string& token);
    // Keeps the record and its token; a fresh profile store takes the record's profile,
    // and a decimal avatar becomes the head id.
    void SetUser(const ::User& user);
    // Keeps the configuration; its redeem switch turns an organic installation off once.
    void SetNetGameConfig(const GameConfigs& config);

    bool isLogin() const { return !Token.empty(); }
    bool IsFaceBookLogin() const { return !User.facebook_id.empty(); }
    static bool GetIsOrganic();
    static bool CanRedeem() { return !GetIsOrganic(); }
};
