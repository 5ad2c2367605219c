/*
 * Builds a MIME mail in memory and sends it through libcurl's multi interface, one mail at a time.
 * Send composes the message, fills a Transfer with handles and options and queues it; Pump then
 * moves it on in small steps until libcurl reports the end. `_transfer` is the state the methods
 * share: non-null means a mail is in flight, and resetting it frees the handles. `done` receives
 * an empty string for success, else a reason, and for errors found before the transfer starts it
 * is called from inside Send.
 */
#include "services/SmtpMailer.h"

#include "services/CurlApi.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace services {

namespace {

// Each line, the last one too, ends in CRLF, so a boundary appended after it starts on a line of
// its own. Empty data gives an empty string.
std::string Base64Lines(const std::string& data) {
    std::string out;
    // 57 bytes make one line of 76 characters.
    for (std::size_t i = 0; i < data.size(); i += 57) {
        const std::size_t n = std::min<std::size_t>(57, data.size() - i);
        // 57 bytes become 76 characters, and EVP_EncodeBlock adds a terminating zero, so 77 bytes
        // are written at most. The returned length leaves the zero out.
        unsigned char line[80];
        const int len = EVP_EncodeBlock(
            line, reinterpret_cast<const unsigned char*>(data.data() + i), static_cast<int>(n));
        out.append(reinterpret_cast<const char*>(line), static_cast<std::size_t>(len));
        out += "\r\n";
    }
    return out;
}

// A header value: plain when it is printable ASCII, else encoded as RFC 2047 asks.
std::string HeaderText(const std::string& text) {
    // A line break fails this test too, so it goes out encoded and cannot end the header early.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
    });
    if (plain) return text;
    std::string b = Base64Lines(text);
    // An encoded word may not hold line breaks, so those from Base64Lines come out again: "é"
    // (bytes C3 A9) ends as "=?UTF-8?B?w6k=?=".
    b.erase(std::remove(b.begin(), b.end(), '\r'), b.end());
    b.erase(std::remove(b.begin(), b.end(), '\n'), b.end());
    return "=?UTF-8?B?" + b + "?=";
}

std::string Reason(CURLcode code, const char* detail) {
    std::string why;
    switch (code) {
        case CURLE_LOGIN_DENIED:
            why = "the server refused the login";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            why = "the server's certificate did not verify";
            break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_OPERATION_TIMEDOUT:
            why = "the server is down or cannot be reached";
            break;
        case CURLE_USE_SSL_FAILED:
            why = "the server does not offer STARTTLS";
            break;
        default:
            why = "the server did not take the mail";
            break;
    }
    // libcurl may leave the error buffer empty; the general text for the code then fills the
    // brackets.
    const std::string more = detail && *detail ? detail : Curl().easy_strerror(code);
    return why + " (" + more + ")";
}

}  // namespace

// Owns what libcurl points into while a mail is in flight: payload, recipient list and error
// buffer. It lives on the heap, so those addresses hold when Send moves the pointer into
// `_transfer`.
struct SmtpMailer::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* recipients = nullptr;
    std::string payload;
    std::size_t sent = 0;
    std::string url, from;
    char error[CURL_ERROR_SIZE] = {};
    Done done;

    // The easy handle must leave the multi handle before either is cleaned up. The list goes last
    // because the easy handle only points to it.
    ~Transfer() {
        if (multi && easy) Curl().multi_remove_handle(multi, easy);
        if (easy) Curl().easy_cleanup(easy);
        if (multi) Curl().multi_cleanup(multi);
        Curl().slist_free_all(recipients);
    }

    // Called by libcurl for the next piece of the payload. With a 16384-byte buffer, 20000 bytes
    // go as 16384, then 3616, then 0, which tells libcurl that the mail is complete.
    static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = std::min(size * count, t->payload.size() - t->sent);
        std::memcpy(buffer, t->payload.data() + t->sent, n);
        t->sent += n;
        return n;
    }
};

SmtpMailer::SmtpMailer(SmtpSettings settings) : _settings(std::move(settings)) {}

// Defined here because Transfer is an incomplete type in the header. A mail still in flight is
// dropped without a call to its `done`.
SmtpMailer::~SmtpMailer() = default;

bool SmtpMailer::Busy() const {
    return _transfer != nullptr;
}

// Drops the mail without calling `done`; Send accepts a new one straight after.
void SmtpMailer::Cancel() {
    _transfer.reset();
}

// An unreadable attachment sets `error` and returns an empty string. `error` is not cleared on
// success, so the caller must pass it in empty.
std::string SmtpMailer::Compose(const SmtpSettings& settings, const MailMessage& message,
                                const std::string& boundary, std::string& error) {
    std::string to;
    for (const auto& r : message.recipients) to += (to.empty() ? "" : ", ") + ("<" + r + ">");
    std::string m = "From: <" + settings.sender + ">\r\nTo: " + to +
                    "\r\nSubject: " + HeaderText(message.subject) +
                    "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                    boundary + "\"\r\n\r\n";
    m += "--" + boundary +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
         "base64\r\n\r\n" +
         Base64Lines(message.body);
    for (const std::string& path : message.attachments) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read the attachment " + path;
            return {};
        }
        std::ostringstream data;
        data << in.rdbuf();
        // Only the file's name goes into the mail, not its local folder.
        const std::string name = std::filesystem::path(path).filename().string();
        m += "--" + boundary +
             "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: "
             "base64\r\nContent-Disposition: attachment; filename=\"" +
             HeaderText(name) + "\"\r\n\r\n" + Base64Lines(data.str());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

// False means that another mail is in flight and `done` will not be called. True means accepted or
// already reported as failed through `done`.
bool SmtpMailer::Send(const MailMessage& message, Done done) {
    if (_transfer) return false;
    std::string error;
    // Base64 never holds a '-', so the boundary cannot turn up inside a part.
    std::string payload = Compose(_settings, message, "lineholds-part-boundary", error);
    if (!error.empty()) {
        if (done) done(error);
        return true;
    }
    if (!Curl().error.empty()) {
        if (done) done(Curl().error);
        return true;
    }
    auto t = std::make_unique<Transfer>();
    t->payload = std::move(payload);
    t->url = "smtp://" + _settings.host + ":" + std::to_string(_settings.port);
    t->from = "<" + _settings.sender + ">";
    for (const auto& r : message.recipients)
        t->recipients = Curl().slist_append(t->recipients, ("<" + r + ">").c_str());
    t->done = std::move(done);
    t->multi = Curl().multi_init();
    t->easy = Curl().easy_init();
    CURL* e = t->easy;
    Curl().easy_setopt(e, CURLOPT_URL, t->url.c_str());
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS or nothing: the password never crosses the wire in the clear.
    Curl().easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_settings.caFile.empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, _settings.caFile.c_str());
    Curl().easy_setopt(e, CURLOPT_USERNAME, _settings.sender.c_str());
    Curl().easy_setopt(e, CURLOPT_PASSWORD, _settings.password.c_str());
    Curl().easy_setopt(e, CURLOPT_MAIL_FROM, t->from.c_str());
    Curl().easy_setopt(e, CURLOPT_MAIL_RCPT, t->recipients);
    Curl().easy_setopt(e, CURLOPT_UPLOAD, 1L);
    Curl().easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::Read);
    // Read gets this pointer back as `self`.
    Curl().easy_setopt(e, CURLOPT_READDATA, t.get());
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
    Curl().easy_setopt(e, CURLOPT_TIMEOUT, 120L);
    Curl().multi_add_handle(t->multi, e);
    _transfer = std::move(t);
    return true;
}

void SmtpMailer::Pump(int waitMs) {
    if (!_transfer) return;
    if (waitMs > 0) Curl().multi_poll(_transfer->multi, nullptr, 0, waitMs, nullptr);
    int running = 0;
    Curl().multi_perform(_transfer->multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(_transfer->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // `msg` belongs to the multi handle and Reason reads the transfer's error buffer, so the
        // result and the text must be taken before the reset.
        const CURLcode code = msg->data.result;
        std::string error = code == CURLE_OK ? std::string() : Reason(code, _transfer->error);
        Done done = std::move(_transfer->done);
        // Gone before the call, so that `done` may send the next mail.
        _transfer.reset();
        if (done) done(error);
        // `done` may have started another mail or left `_transfer` null, so the loop must not test
        // its condition again.
        return;
    }
}

}  // namespace services
