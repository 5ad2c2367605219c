#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The desktop's notification service, as the game's local notifications use it:
// show one now, close it, and learn which one the player clicked.
class INotificationService {
public:
    virtual ~INotificationService() = default;
    // False when there is no service; nothing is shown then.
    virtual bool Available() = 0;
    // The new notification's id (from 1), or 0 when it could not be shown.
    virtual int Show(const std::string& title, const std::string& body) = 0;
    virtual void Close(int id) = 0;
    // Shown and neither closed nor clicked away.
    virtual bool IsShown(int id) const = 0;
    // Hands over what the service sent since the last frame; once a frame.
    virtual void Pump() = 0;
    // The notification clicked since the last call, if one was.
    virtual std::optional<int> TakeClicked() = 0;
};

// libnotify over the D-Bus session bus. The library is loaded with dlopen the first
// time a notification is needed, so that a program which never shows one (the
// headless runner, the tools) neither links it nor pays for loading it. Without the
// library or a session bus with a notification server, it logs one line and shows
// nothing.
class LibnotifyService final : public INotificationService {
public:
    // `appName` as the desktop shows it; `log` takes the one line of a missing service.
    LibnotifyService(std::string appName, std::function<void(const std::string&)> log);
    ~LibnotifyService() override;
    LibnotifyService(const LibnotifyService&) = delete;
    LibnotifyService& operator=(const LibnotifyService&) = delete;

    bool Available() override;
    int Show(const std::string& title, const std::string& body) override;
    void Close(int id) override;
    bool IsShown(int id) const override;
    void Pump() override;
    std::optional<int> TakeClicked() override;

    // Called when the player clicks a notification (the window raises itself).
    std::function<void()> onClicked;

private:
    struct Lib;
    bool Load();
    std::string _appName;
    std::function<void(const std::string&)> _log;
    std::unique_ptr<Lib> _lib;
    bool _tried = false;
};

}  // namespace platform
