#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/ComponentSingleton.h"

// Completion of a request, called once on the main thread: hasError is true for a
// connection error or an error status; text is absent when a good answer could not
// be unpacked.
using NetworkResult = std::function<void(bool hasError, const std::optional<std::string>& text)>;

// The game's HTTP requests, on libcurl's multi interface: a request is started at once
// and advanced by each frame's Update, so no frame ever waits on the network. Server
// paths travel in the AES envelope with the login token.
class NetworkManager : public Tessel::ComponentSingleton<NetworkManager> {
public:
    NetworkManager();
    ~NetworkManager() override;

    std::string user_token;  // sent as "authorization"; loaded from "user_token" on first use

    void HandleAwake() override;
    void Update() override;
    void OnDestroy() override;

    void Post(const std::string& serverURL, const std::string& data, NetworkResult actionResult);
    void Get(const std::string& url, NetworkResult actionResult, bool isRealUrl = false);
    bool isLogin();

    // Waits at most `waitMs` for network activity (0: none), then completes what has
    // finished. Update is Pump(0); tests and shutdown may wait.
    void Pump(int waitMs);
    // Requests under way, those waiting to be tried again included.
    std::size_t InFlight() const;
    std::size_t WaitingRetries() const;
    // Ends every request waiting to be tried again with the error it was refused with
    // (a headless run does not wait for one: its clock stands still before the battle).
    void GiveUpRetries();

    // A 429 is tried again after the server's Retry-After, at most this often and never
    // later than the cap, so that a busy server delays a login instead of ending it.
    static constexpr int MaxRetries = 3;
    static constexpr double DefaultRetrySeconds = 5;
    static constexpr double MaxRetrySeconds = 60;
    // Seconds to wait for a Retry-After value (empty: none was sent). A value that is not
    // a whole number of seconds, or is above the cap, sets `warning` to say so.
    static double RetryDelay(const std::string& retryAfter, std::string& warning);

    // apiHost + path (or the absolute URL), then "?gameId=125" or "&gameId=125".
    static std::string BuildUrl(const std::string& url, bool isRealUrl);
    // The request body for a payload: {"success":false,"data":"<Base64>"}.
    static std::string MakeEnvelope(const std::string& payload);
    // The decrypted data of a response envelope; absent when it is not one.
    static std::optional<std::string> OpenEnvelope(const std::string& body);

private:
    struct Request;
    struct Multi;
    // Not "Start": that is the component's own, which this would hide.
    void Send(std::unique_ptr<Request> request);
    // Completes a request that ended with `status` (or the transfer's `failure`), or
    // puts it aside to be tried again.
    void Finish(std::unique_ptr<Request>& request, long status, const char* failure);
    void StartDueRetries();
    void LoadToken();

    std::unique_ptr<Multi> _multi;
    bool _tokenLoaded = false;
};
