/*
 * Runs HTTP requests from the frame loop: Post and Get fill a Request, Send gives it a libcurl
 * easy handle and adds that to one shared multi handle, and Pump moves the transfers on and passes
 * finished ones to Finish. A Request sits in `active` while libcurl holds its handle and in
 * `waiting` between a 429 and its next try, and it is destroyed after its result callback. Server
 * requests carry the login token, and their answers are unpacked by OpenEnvelope, while absolute
 * URLs return the plain body. The settings hook at the top keeps the time-out that Send uses
 * within range.
 */
#include "services/NetworkManager.h"

#include "services/CurlApi.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "framework/LDebug.h"
#include "framework/Storage.h"
#include "services/AES.h"
#include "services/NetworkSetting.h"

void NetworkSetting::HandleOnEnable() {
    // Both bounds are accepted, so 1 and 300 stay, while 0 or 301 becomes 30 rather than the
    // nearer bound. This also keeps out 0, which CURLOPT_TIMEOUT takes as no limit.
    if (NetConnectTimeout < MinTimeout || NetConnectTimeout > MaxTimeout) {
        LDebug::LogWarning("NetworkSetting", "NetworkSetting.json: NetConnectTimeout " +
                                                 std::to_string(NetConnectTimeout) +
                                                 " is outside " + std::to_string(MinTimeout) +
                                                 ".." + std::to_string(MaxTimeout) + ", using 30");
        NetConnectTimeout = 30;
    }
}

namespace {
constexpr const char* TokenKey = "user_token";

// libcurl may deliver one body in several pieces, so each is appended. Returning any other number
// than size * count makes libcurl abort the transfer with a write error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Keeps the value of a Retry-After header; every other header is let go.
std::size_t CollectRetryAfter(char* data, std::size_t size, std::size_t count, void* target) {
    // libcurl does not null-terminate the header data, so the view takes its length from size *
    // count. "Retry-After: 12" with its line end matches in any letter case and leaves "12" in the
    // target.
    const std::string_view line(data, size * count);
    constexpr std::string_view name = "retry-after:";
    if (line.size() >= name.size() &&
        std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        std::string_view value = line.substr(name.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.remove_prefix(1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.remove_suffix(1);
        *static_cast<std::string*>(target) = std::string(value.substr(0, 64));
    }
    return size * count;
}

// Finish sets dueAt from this clock and StartDueRetries compares against it, so both must keep
// using the same one.
double Now() {
    return engine::Engine::Get().time().realtimeSinceStartup();
}
}  // namespace

// One request from start to completion; owns its libcurl handles.
struct NetworkManager::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    // CURLOPT_POSTFIELDS makes libcurl read this string in place instead of copying it, so it must
    // stay unchanged until the request is over, retries included.
    std::string body;
    std::string response;
    std::string retryAfter;  // the last answer's Retry-After, empty when it had none
    NetworkResult result;
    bool isServer = false;
    bool isPost = false;
    int retries = 0;
    double dueAt = 0;  // when a request put aside is tried again

    // An active request must be taken off the multi handle before it is destroyed, since libcurl
    // wants that done ahead of easy_cleanup.
    ~Request() {
        if (headers) Curl().slist_free_all(headers);
        if (easy) Curl().easy_cleanup(easy);
    }
};

struct NetworkManager::Multi {
    CURLM* handle = nullptr;
    std::vector<std::unique_ptr<Request>> active;
    std::vector<std::unique_ptr<Request>> waiting;  // refused with 429, not yet due

    // Made with the first request: until then libcurl need not be loaded.
    bool Open() {
        // If multi_init fails, the handle stays null and the next Send tries again; a recorded
        // load error prevents the attempt altogether.
        if (!handle && Curl().error.empty()) handle = Curl().multi_init();
        return handle != nullptr;
    }
    // Waiting requests left the multi handle in Pump, so only active ones are detached here. The
    // easy handles are freed before multi_cleanup, the order libcurl asks for.
    ~Multi() {
        if (!handle) return;
        for (auto& r : active) Curl().multi_remove_handle(handle, r->easy);
        active.clear();
        waiting.clear();
        Curl().multi_cleanup(handle);
    }
};

NetworkManager::NetworkManager() : _multi(std::make_unique<Multi>()) {}

// Defined here because Multi is complete only in this file, and std::unique_ptr cannot delete an
// incomplete type.
NetworkManager::~NetworkManager() = default;

void NetworkManager::HandleAwake() {
    // Requests in flight outlive scene changes, as the persistent start-up object does.
    gameObject().DontDestroyOnLoad();
    LoadToken();
}

void NetworkManager::LoadToken() {
    // Storage is read once; later calls return here, so a token assigned to user_token afterwards
    // is not overwritten by the stored one.
    if (_tokenLoaded) return;
    user_token = Storage::Instance().GetString(TokenKey, "");
    _tokenLoaded = true;
}

bool NetworkManager::isLogin() {
    LoadToken();
    return !user_token.empty();
}

std::string NetworkManager::BuildUrl(const std::string& url, bool isRealUrl) {
    std::string full = isRealUrl ? url : Configs::apiHost + url;
    // A query already in the address is extended: "list?page=2" ends as "list?page=2&gameId=125",
    // and "list" as "list?gameId=125".
    full += full.find('?') == std::string::npos ? "?gameId=" : "&gameId=";
    return full + std::to_string(Configs::gameId);
}

std::string NetworkManager::MakeEnvelope(const std::string& payload) {
    // ordered_json writes keys in insertion order, so "success" comes before "data"; plain json
    // would sort them by name.
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["success"] = false;
    envelope["data"] = AES::Encode(payload).value_or("");
    return envelope.dump();
}

std::optional<std::string> NetworkManager::OpenEnvelope(const std::string& body) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so ends in nullopt like a missing or non-string "data".
    const auto envelope = nlohmann::json::parse(body, nullptr, false);
    if (!envelope.is_object()) return std::nullopt;
    const auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_string()) return std::nullopt;
    return AES::Decode(data->get<std::string>());
}

void NetworkManager::Post(const std::string& serverURL, const std::string& data,
                          NetworkResult actionResult) {
    auto r = std::make_unique<Request>();
    r->url = BuildUrl(serverURL, false);
    LDebug::Log("NetWork", "try to post:" + r->url);
    r->body = MakeEnvelope(data);
    r->isServer = true;
    r->isPost = true;
    r->result = std::move(actionResult);
    Send(std::move(r));
}

void NetworkManager::Get(const std::string& url, NetworkResult actionResult, bool isRealUrl) {
    auto r = std::make_unique<Request>();
    r->url = BuildUrl(url, isRealUrl);
    LDebug::Log("NetWork", r->url);
    r->isServer = !isRealUrl;
    r->result = std::move(actionResult);
    Send(std::move(r));
}

// Takes ownership of the request. If it cannot be started, the callback runs with an error before
// Send returns; otherwise completion comes later through Pump, because nothing here reads finished
// transfers.
void NetworkManager::Send(std::unique_ptr<Request> r) {
    LoadToken();
    if (!_multi->Open()) {
        const std::string why = Curl().error.empty() ? "cannot start a request" : Curl().error;
        LDebug::LogError("NetWork error", why);
        if (r->result) r->result(true, why);
        return;
    }
    r->easy = Curl().easy_init();
    if (!r->easy) {
        if (r->result) r->result(true, std::string("cannot start a request"));
        return;
    }
    Curl().easy_setopt(r->easy, CURLOPT_URL, r->url.c_str());
    Curl().easy_setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    // easy_setopt takes variable arguments and cannot convert them, so numeric options must be
    // passed as long. The limit is in seconds and covers the whole transfer.
    Curl().easy_setopt(r->easy, CURLOPT_TIMEOUT,
                       static_cast<long>(NetworkSetting::Instance().NetConnectTimeout));
    Curl().easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, Collect);
    // These addresses stay valid when the request changes lists, because only the unique_ptr moves
    // and the Request stays where it is on the heap.
    Curl().easy_setopt(r->easy, CURLOPT_WRITEDATA, &r->response);
    Curl().easy_setopt(r->easy, CURLOPT_HEADERFUNCTION, CollectRetryAfter);
    Curl().easy_setopt(r->easy, CURLOPT_HEADERDATA, &r->retryAfter);
    if (r->isPost) {
        r->headers = Curl().slist_append(r->headers, "Content-Type: application/json");
        Curl().easy_setopt(r->easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(r->easy, CURLOPT_POSTFIELDS, r->body.c_str());
        Curl().easy_setopt(r->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(r->body.size()));
    }
    // Server paths always carry the header, empty on a fresh installation ("name;" is
    // libcurl's way to send a header with no value).
    if (r->isServer)
        r->headers = Curl().slist_append(
            r->headers,
            user_token.empty() ? "authorization;" : ("authorization: " + user_token).c_str());
    // The easy handle keeps this list for later tries too, so a retry sends the token that was
    // current when Send ran.
    if (r->headers) Curl().easy_setopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
    Curl().multi_add_handle(_multi->handle, r->easy);
    // The list takes the request before the first multi_perform, so Pump can later find it by its
    // easy handle.
    _multi->active.push_back(std::move(r));
    int running = 0;
    Curl().multi_perform(_multi->handle, &running);
}

void NetworkManager::Update() {
    Pump(0);
}

double NetworkManager::RetryDelay(const std::string& retryAfter, std::string& warning) {
    warning.clear();
    if (retryAfter.empty()) return DefaultRetrySeconds;
    const auto fmt = [](double s) { return std::to_string(static_cast<int>(s)) + " s"; };
    if (retryAfter.find_first_not_of("0123456789") != std::string::npos) {
        // An HTTP date is allowed there too; our server never sends one.
        warning = "Retry-After '" + retryAfter + "' is not a number of seconds; trying again in " +
                  fmt(DefaultRetrySeconds);
        return DefaultRetrySeconds;
    }
    // The length test comes first, so std::stod sees six digits at most. "30" gives 30 without a
    // warning, "120" gives 60 with one, and "0" reaches the last line and gives 1.
    if (retryAfter.size() > 6 || std::stod(retryAfter) > MaxRetrySeconds) {
        warning = "Retry-After " + retryAfter + " is above " + fmt(MaxRetrySeconds) +
                  "; trying again in " + fmt(MaxRetrySeconds);
        return MaxRetrySeconds;
    }
    // Not within the same frame: a server that says 0 is asked again a second later.
    return std::max(1.0, std::stod(retryAfter));
}

void NetworkManager::StartDueRetries() {
    if (_multi->waiting.empty()) return;
    const double now = Now();
    for (auto it = _multi->waiting.begin(); it != _multi->waiting.end();) {
        if ((*it)->dueAt > now) {
            ++it;
            continue;
        }
        std::unique_ptr<Request> r = std::move(*it);
        // erase returns the next element, so the loop does not advance again after a removal. The
        // easy handle still has its options, so adding it back repeats the same request.
        it = _multi->waiting.erase(it);
        Curl().multi_add_handle(_multi->handle, r->easy);
        _multi->active.push_back(std::move(r));
    }
}

void NetworkManager::Pump(int waitMs) {
    // Due retries are added first so that the multi_perform below starts them in this same call.
    StartDueRetries();
    if (_multi->active.empty()) return;
    int running = 0;
    Curl().multi_perform(_multi->handle, &running);
    if (waitMs > 0 && running > 0) {
        Curl().multi_poll(_multi->handle, nullptr, 0, waitMs, nullptr);
        Curl().multi_perform(_multi->handle, &running);
    }
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(_multi->handle, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The handle and result are copied now because the message is no longer valid once
        // multi_remove_handle has run.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto it = std::find_if(_multi->active.begin(), _multi->active.end(),
                               [easy](const auto& r) { return r->easy == easy; });
        if (it == _multi->active.end()) continue;
        // Out of the list before its completion runs, which may start new requests.
        std::unique_ptr<Request> r = std::move(*it);
        _multi->active.erase(it);
        Curl().multi_remove_handle(_multi->handle, easy);
        long status = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        Finish(r, status, code != CURLE_OK ? Curl().easy_strerror(code) : nullptr);
    }
}

// Moves from `r` only when the request is put aside; otherwise the caller still owns it and
// destroys it after the callback. With MaxRetries at 3, a request is sent four times at most, and
// a fourth 429 is reported as "HTTP/1.1 429".
void NetworkManager::Finish(std::unique_ptr<Request>& r, long status, const char* failure) {
    // The server refuses a 429 before it does anything, so even a post may go again.
    if (!failure && status == 429 && r->retries < MaxRetries) {
        std::string warning;
        const double delay = RetryDelay(r->retryAfter, warning);
        if (!warning.empty()) LDebug::LogWarning("NetWork", r->url + ": " + warning);
        LDebug::LogWarning("NetWork", r->url + ": the server is busy (HTTP 429), trying again in " +
                                          std::to_string(static_cast<int>(delay)) + " s");
        ++r->retries;
        // Collect appends, so the refused answer's body must go before the next try. Clearing
        // retryAfter keeps an old delay from being used again if the next 429 has none.
        r->response.clear();
        r->retryAfter.clear();
        r->dueAt = Now() + delay;
        _multi->waiting.push_back(std::move(r));
        return;
    }
    bool hasError = false;
    std::optional<std::string> text;
    if (failure) {
        hasError = true;
        text = failure;
    } else if (status >= 400) {
        hasError = true;
        text = "HTTP/1.1 " + std::to_string(status);
    }
    if (hasError) {
        if (r->isPost)
            LDebug::LogError("NetWork error",
                             "Opps, There are some problems. uwr.downloadHandler.text:" +
                                 r->response + " error: " + *text);
        else
            LDebug::LogError("NetWork error", "Make sure INTERNET available or you may lose data");
    } else {
        // An envelope that cannot be opened leaves hasError false and text absent, so callbacks
        // must check text as well.
        text = r->isServer ? OpenEnvelope(r->response) : std::optional<std::string>(r->response);
    }
    if (r->result) r->result(hasError, text);
}

void NetworkManager::GiveUpRetries() {
    // Taken out first: a completion may start new requests.
    std::vector<std::unique_ptr<Request>> given = std::move(_multi->waiting);
    _multi->waiting.clear();
    for (auto& r : given) {
        // With the count at its limit, Finish reports the 429 as an error instead of putting the
        // request back in the waiting list.
        r->retries = MaxRetries;
        Finish(r, 429, nullptr);
    }
}

std::size_t NetworkManager::WaitingRetries() const {
    return _multi->waiting.size();
}

std::size_t NetworkManager::InFlight() const {
    return _multi->active.size() + _multi->waiting.size();
}

void NetworkManager::OnDestroy() {
    // Destroying the old Multi cancels active and waiting requests without running their
    // callbacks. The new one opens its handle at the next Send.
    _multi = std::make_unique<Multi>();
}
