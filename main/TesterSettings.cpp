/*
 * Turns the tester's JSON file into settings on an all-or-nothing basis. ParseTesterSettings fills
 * a local copy field by field and stops at the first bad one, returning plain defaults and a
 * message. ReadTesterSettings adds the file access around it and logs the message, so its caller
 * always gets usable settings. Keys that are not looked up here are ignored.
 */
#include "main/TesterSettings.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "engine/LogSink.h"

namespace {

// Host names and addresses as curl takes them in a URL: no spaces, slashes or at signs.
bool PlainHost(const std::string& host) {
    // 253 characters is the longest full DNS name. Colons and brackets are let through for IPv6
    // addresses.
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                        c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

bool PlainAddress(const std::string& a) {
    const auto at = a.find('@');
    // Wants at least one character on each side of the at sign, and refuses the characters that
    // separate or wrap addresses in a mail header.
    return a.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < a.size() &&
           a.find_first_of(" \t\r\n<>,;\"") == std::string::npos;
}

}  // namespace

TesterSettings ParseTesterSettings(const std::string& text, const std::string& fileName,
                                   std::string& error) {
    TesterSettings out;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        error = fileName + ": not valid JSON";
        return out;
    }
    auto fail = [&](const std::string& field, const std::string& want) {
        error = fileName + ": \"" + field + "\" " + want;
        // Fresh defaults rather than `out`: with replaysKept 25 and a bad mail port, the result is
        // 10 again.
        return TesterSettings{};
    };
    if (!j.is_object()) return fail("(top)", "must be an object");
    if (j.contains("replaysKept")) {
        const auto& v = j["replaysKept"];
        // The type is tested first because get would throw on a text. Reading as long long lets
        // 3000000000 fail the range check instead of wrapping in an int.
        if (!v.is_number_integer() || v.get<long long>() < 0 ||
            v.get<long long>() > TesterSettings::MaxReplaysKept)
            return fail("replaysKept", "must be a whole number from 0 to " +
                                           std::to_string(TesterSettings::MaxReplaysKept));
        out.replaysKept = v.get<int>();
    }
    if (j.contains("mail")) {
        const auto& m = j["mail"];
        if (!m.is_object()) return fail("mail", "must be an object");
        services::SmtpSettings s;
        auto field = [&](const char* key, std::string& into, bool required) {
            // A missing optional key leaves the value `into` already had.
            if (!m.contains(key)) return !required;
            if (!m[key].is_string()) return false;
            into = m[key].get<std::string>();
            return into.size() <= 1024 && into.find_first_of("\r\n") == std::string::npos;
        };
        if (!field("host", s.host, true) || !PlainHost(s.host))
            return fail("mail.host", "must be a host name or address");
        if (m.contains("port")) {
            const auto& p = m["port"];
            if (!p.is_number_integer() || p.get<long long>() < 1 || p.get<long long>() > 65535)
                return fail("mail.port", "must be a whole number from 1 to 65535");
            s.port = p.get<int>();
        }
        if (!field("sender", s.sender, true) || !PlainAddress(s.sender))
            return fail("mail.sender", "must be a mail address");
        if (!field("password", s.password, true))
            return fail("mail.password", "must be a text of one line");
        if (!field("caFile", s.caFile, false)) return fail("mail.caFile", "must be a file path");
        // A missing list becomes a JSON null, which fails the array test and gets the same message
        // as a wrong type.
        const auto& r = m.contains("recipients") ? m["recipients"] : nlohmann::json();
        if (!r.is_array() || r.empty() || r.size() > TesterSettings::MaxRecipients)
            return fail("mail.recipients", "must list 1 to " +
                                               std::to_string(TesterSettings::MaxRecipients) +
                                               " mail addresses");
        for (const auto& a : r) {
            if (!a.is_string() || !PlainAddress(a.get<std::string>()))
                return fail("mail.recipients", "must list mail addresses");
            s.recipients.push_back(a.get<std::string>());
        }
        // Set last, so mail is present only when all its fields passed.
        out.mail = std::move(s);
    }
    return out;
}

TesterSettings ReadTesterSettings(const std::filesystem::path& folder, engine::LogSink& log) {
    const std::filesystem::path file = folder / "tester.json";
    std::error_code ec;
    // The error_code form does not throw; a failed lookup counts as a missing file and gives the
    // defaults without a log line.
    if (!std::filesystem::exists(file, ec)) return {};
    auto text = engine::ReadWholeFile(file.string());
    std::string error;
    TesterSettings settings =
        text ? ParseTesterSettings(*text, file.string(), error) : TesterSettings{};
    // An unreadable file never reached the parser, so its message is made here and shares the log
    // line below.
    if (!text) error = file.string() + ": cannot be read";
    if (!error.empty()) log.Write(engine::LogType::Warning, error + "; using the defaults");
    return settings;
}
