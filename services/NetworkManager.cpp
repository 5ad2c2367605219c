#include "services/NetworkManager.h"

#include "services/CurlApi.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include "engine/GameObject.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "framework/LDebug.h"
#include "framework/Storage.h"
#include "services/AES.h"
#include "services/NetworkSetting.h"

void NetworkSetting::HandleOnEnable() {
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

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}
}  // namespace

// One request from start to completion; owns its libcurl handles.
struct NetworkManager::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;
    std::string response;
    NetworkResult result;
    bool isServer = false;
    bool isPost = false;

    ~Request() {
        if (headers) Curl().slist_free_all(headers);
        if (easy) Curl().easy_cleanup(easy);
    }
};

struct NetworkManager::Multi {
    CURLM* handle = nullptr;
    std::vector<std::unique_ptr<Request>> active;

    // Made with the first request: until then libcurl need not be loaded.
    bool Open() {
        if (!handle && Curl().error.empty()) handle = Curl().multi_init();
        return handle != nullptr;
    }
    ~Multi() {
        if (!handle) return;
        for (auto& r : active) Curl().multi_remove_handle(handle, r->easy);
        active.clear();
        Curl().multi_cleanup(handle);
    }
};

NetworkManager::NetworkManager() : _multi(std::make_unique<Multi>()) {}

NetworkManager::~NetworkManager() = default;

void NetworkManager::HandleAwake() {
    // Requests in flight outlive scene changes, as the persistent start-up object does.
    gameObject().DontDestroyOnLoad();
    LoadToken();
}

void NetworkManager::LoadToken() {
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
    full += full.find('?') == std::string::npos ? "?gameId=" : "&gameId=";
    return full + std::to_string(Configs::gameId);
}

std::string NetworkManager::MakeEnvelope(const std::string& payload) {
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["success"] = false;
    envelope["data"] = AES::Encode(payload).value_or("");
    return envelope.dump();
}

std::optional<std::string> NetworkManager::OpenEnvelope(const std::string& body) {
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
    Curl().easy_setopt(r->easy, CURLOPT_TIMEOUT,
                       static_cast<long>(NetworkSetting::Instance().NetConnectTimeout));
    Curl().easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, Collect);
    Curl().easy_setopt(r->easy, CURLOPT_WRITEDATA, &r->response);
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
    if (r->headers) Curl().easy_setopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
    Curl().multi_add_handle(_multi->handle, r->easy);
    _multi->active.push_back(std::move(r));
    int running = 0;
    Curl().multi_perform(_multi->handle, &running);
}

void NetworkManager::Update() {
    Pump(0);
}

void NetworkManager::Pump(int waitMs) {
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
        bool hasError = false;
        std::optional<std::string> text;
        if (code != CURLE_OK) {
            hasError = true;
            text = Curl().easy_strerror(code);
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
                LDebug::LogError("NetWork error",
                                 "Make sure INTERNET available or you may lose data");
        } else {
            text =
                r->isServer ? OpenEnvelope(r->response) : std::optional<std::string>(r->response);
        }
        if (r->result) r->result(hasError, text);
    }
}

std::size_t NetworkManager::InFlight() const {
    return _multi->active.size();
}

void NetworkManager::OnDestroy() {
    _multi = std::make_unique<Multi>();
}
