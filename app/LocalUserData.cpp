/*
 * Holds the user's record in memory and mirrors its token to storage, from which the next run
 * starts. Server answers enter through SetUser and SetNetGameConfig.
 */
#include "app/LocalUserData.h"

#include "framework/LDebug.h"
#include "framework/Storage.h"
#include "services/VeyProfile.h"

namespace {
constexpr const char* TokenKey = "user_token";
constexpr const char* OrganicKey = "OrganicInstall";
}  // namespace

LocalUserData::LocalUserData() : Token(Storage::Instance().GetString(TokenKey, "")) {}

void LocalUserData::SetToken(const std::string& token) {
    Token = token;
    Storage::Instance().SetString(TokenKey, token);
}

void LocalUserData::SetUser(const ::User& user) {
    User = user;
    SetToken(user.token);
    // A profile store that is already initialised keeps its own data over the remote profile.
    if (!VeyProfile::IsInit() && !user.profile.empty()) {
        LDebug::Log("VeyProfile", "VeyProfile is not init, so use remote . " + user.profile);
        VeyProfile::UpdateLocalJsonData(user.profile);
    }
    if (const auto head = user.GetHeadID()) PlayerHeadID.SetValue(*head);
}

void LocalUserData::SetNetGameConfig(const GameConfigs& config) {
    NetGameConfig = config;
    if (GetIsOrganic() && config.canRedeem) {
        // From here GetIsOrganic is false, so later configurations do not raise the event again.
        Storage::Instance().SetInt(OrganicKey, 0);
        OnCanRedeemValueChange.Invoke(true);
    }
}

bool LocalUserData::GetIsOrganic() {
    // A missing key reads as 1: a new installation counts as organic.
    return Storage::Instance().GetInt(OrganicKey, 1) == 1;
}
