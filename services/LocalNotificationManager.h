#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "framework/ComponentSingleton.h"

namespace platform {
class INotificationService;
}

struct LocalNotificationData {
    std::string title;
    std::string content;
};

// The platform's local notifications, in the calls the manager makes.
class ILocalNotification {
public:
    virtual ~ILocalNotification() = default;
    // Schedules a notification for `dateTime` (local time); its identifier, empty on failure.
    virtual std::string SendNotification(const std::string& channelID, const std::string& title,
                                         const std::string& bodyText,
                                         const engine::DateTime& dateTime) = 0;
    // Cancels it if it is still waiting; identifiers that are not integers are ignored.
    virtual void CancelScheduledNotification(const std::string& identifier) = 0;
    // Removes it from the desktop if it is shown.
    virtual void CancelNotification(const std::string& identifier) = 0;
    // The notification that brought the game back, if one did.
    virtual bool GetLastRespondedNotification(std::string& identifier, std::string& data) = 0;
    // Once a frame: shows what has come due, takes in clicks.
    virtual void Update() {}
};

// The reminder texts and the identifier generator.
class LocalNotificationCommon {
public:
    static const std::vector<LocalNotificationData>& gamePushData();
    // Different for different moments: a hash of the local time to the microsecond.
    static std::string GenerateChannelID();
};

// Local notifications on the desktop: scheduled on the engine's clock and shown
// through the desktop's notification service when they come due.
class LocalNotificationDesktop final : public ILocalNotification {
public:
    explicit LocalNotificationDesktop(platform::INotificationService& service);

    std::string SendNotification(const std::string& channelID, const std::string& title,
                                 const std::string& bodyText,
                                 const engine::DateTime& dateTime) override;
    void CancelScheduledNotification(const std::string& identifier) override;
    void CancelNotification(const std::string& identifier) override;
    bool GetLastRespondedNotification(std::string& identifier, std::string& data) override;
    void Update() override;

    std::size_t ScheduledCount() const { return _waiting.size(); }

private:
    struct Waiting {
        int id;
        std::string channelID, title, body;
        engine::DateTime fireAt;
    };
    static std::optional<int> ParseId(const std::string& identifier);

    platform::INotificationService& _service;
    std::vector<Waiting> _waiting;
    std::vector<std::pair<int, int>> _shown;             // our id -> the service's id
    std::vector<std::pair<int, std::string>> _channels;  // shown id -> its channel
    std::optional<int> _responded;
    int _nextId = 1;
};

// In the game scene: a reminder one minute after the player leaves the game, taken
// back when they return in time; an open through a reminder is counted once a run.
class LocalNotificationManager : public Tessel::ComponentSingleton<LocalNotificationManager> {
public:
    using Factory = std::function<std::unique_ptr<ILocalNotification>()>;

    std::unique_ptr<ILocalNotification> platformNotification;  // null until Start
    std::vector<std::string> scheduledNotificationInfo;
    std::vector<std::string> lastRespondedNotificationInfo;
    std::string nowBackgroundNotificationIdentifier;

    // What Start makes its platform implementation with; none: nothing is scheduled.
    static void SetPlatformFactory(Factory factory);

    // Fires now, or at `dateTime`; empty without a platform implementation.
    std::string SendNotification(const std::string& title, const std::string& bodyText);
    std::string SendNotification(const std::string& title, const std::string& bodyText,
                                 const engine::DateTime& dateTime);
    void CancelScheduledNotification(const std::string& identifier);

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void CheckLastNotification();
    static inline Factory _factory;
};
