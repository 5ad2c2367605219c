/*
 * Runs the account operations over one user service and puts the answers into the root's
 * LocalUserData. A guest login ends in GuestLoginCompleted, which stores the record or, on
 * failure, asks the offline service and takes its answer through the same method. Between Init and
 * Destroy, the profile store's uploads also pass through here to the service.
 */
#include "app/LocalUserSystem.h"

#include "app/App.h"
#include "app/GameConfig.h"
#include "app/LocalUserData.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"
#include "services/NetworkSetting.h"
#include "services/StaticModule.h"
#include "services/VeyProfile.h"

void LocalUserSystem::Init() {
    VeyProfile::SetUploader([this](const std::string& text) { UpdateProfile(text); });
}

void LocalUserSystem::Destroy() {
    // The uploader captured this object; clearing it keeps the profile store from calling a system
    // that is about to be deleted.
    VeyProfile::SetUploader(nullptr);
}

LocalUserData& LocalUserSystem::Local() {
    return App::Instance().LocalUser();
}

AbstractUserService& LocalUserSystem::Service() {
    // The choice is made once: an address or switch that changes after the first call has no
    // effect on the service in use.
    if (!_service) {
        // Without a server address the stub would only fail; the offline service answers.
        if (NetworkSetting::Instance().OpenUserServiceStub && !Configs::apiHost.empty())
            _service = std::make_unique<UserServiceStub>(GameConfig::Instance().DebugUserString,
                                                         Local().IpGroup);
        else
            _service = std::make_unique<UserServiceMockup>();
    }
    return *_service;
}

void LocalUserSystem::GuestLogin(std::function<void()> onLoginCompleted) {
    Service().GuestLogin([this, onLoginCompleted](std::optional<User> user, bool ok) {
        GuestLoginCompleted(user, ok, onLoginCompleted);
    });
}

void LocalUserSystem::GuestLoginCompleted(const std::optional<User>& newUser, bool isSuccess,
                                          std::function<void()> onCompleted) {
    const double day = App::Instance().Model().GetCurrentDay();
    // Tested from the highest threshold down, so one call reports one event at most: 6.5 days
    // reports the seventh-day login alone, 2.5 days the third-day one.
    if (day > 6)
        StaticModule::LoginSevenDay();
    else if (day > 2)
        StaticModule::LoginThirdDay();
    else if (day > 1)
        StaticModule::LoginSecondDay();
    // The completion is handed on to the offline login, so it does not run until a usable record
    // has been stored.
    if (!isSuccess || !newUser) {
        _offline.GuestLogin([this, onCompleted](std::optional<User> user, bool ok) {
            GuestLoginCompleted(user, ok, onCompleted);
        });
        return;
    }
    // Stored before the completion runs, so the completion can already read the new user and
    // token.
    Local().SetUser(*newUser);
    _guestLoginDone = true;
    if (newUser->IsFetchFormService) {
        if (NetworkManager* network = NetworkManager::Instance())
            network->user_token = newUser->token;
        // A messaging token that came before the login can go to the server now.
        FirebaseMessageManager::PostPendingToken();
    }
    if (onCompleted) onCompleted();
    StaticModule::SetAccount(std::to_string(newUser->user_id));
}

void LocalUserSystem::FetchGameConfig(std::function<void()> onFetchGameConfigCompleted) {
    Service().FetchGameConfig(
        [this, onFetchGameConfigCompleted](std::optional<GameConfigs> config, bool ok) {
            // A failed fetch keeps the previous configuration, and the completion runs either way.
            if (ok && config) Local().SetNetGameConfig(*config);
            if (onFetchGameConfigCompleted) onFetchGameConfigCompleted();
        });
}

void LocalUserSystem::FetchIpInfo(std::function<void()> onFetchIpCompleted) {
    Service().FetchIPInfo1([this, onFetchIpCompleted](std::optional<IPInfo> info, bool ok) {
        // The two lookups fill separate slots, so they may end in either order; a failed one
        // leaves its slot as it was.
        if (ok && info) Local().IpGroup.IPInfo_1 = info;
        if (onFetchIpCompleted) onFetchIpCompleted();
    });
    Service().FetchIPInfo2([this, onFetchIpCompleted](std::optional<IPInfo> info, bool ok) {
        if (ok && info) Local().IpGroup.IPInfo_2 = info;
        if (onFetchIpCompleted) onFetchIpCompleted();
    });
}

void LocalUserSystem::SetReferUser(int user_id) {
    Service().SetReferUser(user_id);
}

void LocalUserSystem::UpdateProfile(const std::string& value) {
    Service().UpdateUserProfile(value);
}

void LocalUserSystem::SetUpdateHeadIcon(int index) {
    User& user = Local().User;
    // The index is kept as decimal text, 3 as "3", the form SetUser can turn back into a head id.
    // The local record changes first, so listeners see the new icon without waiting for the
    // server.
    user.avatar_url = std::to_string(index);
    Service().UpdateUserInfo(nullptr, user.username, user.avatar_url);
    OnUserHeadIconChange.Invoke();
}

void LocalUserSystem::SetUpdateUserName(const std::string& userName) {
    // A reference into the stored record; the unchanged avatar is sent along with the new name.
    User& user = Local().User;
    user.username = userName;
    Service().UpdateUserInfo(nullptr, user.username, user.avatar_url);
    OnUserNameChange.Invoke();
}
