#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/VeySystem.h"
#include "engine/Event.h"
#include "services/UserService.h"

class LocalUserData;

// The account operations of the game: guest login, the server configuration, the IP
// lookups and the profile and name uploads, over the user service that the network
// settings choose (the server, or the offline stand-in when none is configured).
class LocalUserSystem : public VeySystem {
public:
    void Init() override;
    void Destroy() override;

    void GuestLogin(std::function<void()> onLoginCompleted);
    void FetchGameConfig(std::function<void()> onFetchGameConfigCompleted);
    // The completion runs twice: once after each lookup's answer.
    void FetchIpInfo(std::function<void()> onFetchIpCompleted);
    void SetReferUser(int user_id);
    void UpdateProfile(const std::string& value);
    void SetUpdateHeadIcon(int index);
    void SetUpdateUserName(const std::string& userName);

    engine::Event<> OnUserHeadIconChange;
    engine::Event<> OnUserNameChange;

    AbstractUserService& Service();
    // True once a guest login of this run has ended with a user (the offline one counts).
    bool IsGuestLoginDone() const { return _guestLoginDone; }
    // The login's ending; public so that a test can drive it with a record of its own.
    void GuestLoginCompleted(const std::optional<User>& newUser, bool isSuccess,
                             std::function<void()> onCompleted);

private:
    LocalUserData& Local();
    std::unique_ptr<AbstractUserService> _service;  // made on first use
    UserServiceMockup _offline;
    bool _guestLoginDone = false;
};
