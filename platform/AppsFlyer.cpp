/*
 * Plays the part of the AppsFlyer SDK for one run: conversion data is checked and stored first,
 * the listener is registered, and starting the SDK sends that data to the listener on the next
 * frame. Events take a separate path straight to a JSON-lines file and need a folder but no start.
 * Listener, flags, link id and data sit in one process-wide state. Work put off by a frame carries
 * the generation it began in and drops its answer if a reset came in between.
 */
#include "platform/AppsFlyer.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "platform/EventLogFile.h"

namespace platform {

namespace {
EventLogFile& AppsFlyerFile() {
    static EventLogFile file(AppsFlyer::FileName);
    return file;
}

constexpr std::size_t MaxMediaSource = 100;

struct AfState {
    IAppsFlyerConversionData* listener = nullptr;
    bool started = false;
    std::optional<std::string> conversionData;
    std::string oneLinkID;
    std::uint64_t generation = 0;  // bumped by Reset: late answers belong to no run
};

AfState& AppsFlyerState() {
    static AfState state;
    return state;
}

// The generation comes in by value at the start and is compared after the wait, so a reset during
// that frame cancels the delivery. The listener is looked up after the wait too, so one registered
// in the same frame as the start still gets its answer.
engine::Routine Deliver(std::uint64_t generation) {
    co_await engine::Wait::NextFrame();
    if (generation != AppsFlyerState().generation || !AppsFlyerState().listener) co_return;
    auto& settings = engine::Engine::Get().settings();
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    if (AppsFlyerState().conversionData) {
        // Parsing needs no error handling here, since the stored text is always a dump of an
        // object that SetConversionData has checked.
        data = nlohmann::ordered_json::parse(*AppsFlyerState().conversionData);
    } else {
        data["af_status"] = "Organic";
    }
    // Read before the key is written on the next line; the other way round, no launch would count
    // as the first. The key is left unset when the delivery was dropped above.
    data["is_first_launch"] = !settings.HasKey(AppsFlyer::LaunchedKey);
    settings.SetInt(AppsFlyer::LaunchedKey, 1);
    AppsFlyerState().listener->onConversionDataSuccess(data.dump());
}
}  // namespace

void AppsFlyer::setIsDebug(bool) {}

void AppsFlyer::initSDK(const std::string&, const std::string&,
                        IAppsFlyerConversionData* listener) {
    AppsFlyerState().listener = listener;
}

// Repeated calls do nothing until Reset, so a run gets at most one delivery.
void AppsFlyer::startSDK() {
    if (AppsFlyerState().started) return;
    AppsFlyerState().started = true;
    engine::Engine::Get().scheduler().Start(Deliver(AppsFlyerState().generation));
}

void AppsFlyer::setAppInviteOneLinkID(const std::string& oneLinkID) {
    AppsFlyerState().oneLinkID = oneLinkID;
}

void AppsFlyer::generateUserInviteLink(const std::map<std::string, std::string>& parameters,
                                       std::function<void(const std::string&)> onLink) {
    static const char* Hex = "0123456789ABCDEF";
    std::string link = "https://lineholds.onelink.me/" + AppsFlyerState().oneLinkID;
    char separator = '?';
    for (const auto& [key, value] : parameters) {
        link += separator + key + '=';
        separator = '&';
        // Bytes are taken as unsigned because isalnum is undefined for negative values and the
        // shift below must give an index from 0 to 15. Text is escaped byte by byte: a space
        // (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                link += static_cast<char>(c);
            } else {
                link += '%';
                link += Hex[c >> 4];
                link += Hex[c & 15];
            }
        }
    }
    // The lambda takes its values as parameters instead of captures: parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda before the next
    // frame resumes it.
    engine::Engine::Get().scheduler().Start(
        [](std::uint64_t generation, std::string text,
           std::function<void(const std::string&)> done) -> engine::Routine {
            co_await engine::Wait::NextFrame();
            if (generation == AppsFlyerState().generation && done) done(text);
        }(AppsFlyerState().generation, std::move(link), std::move(onLink)));
}

bool AppsFlyer::IsStarted() {
    return AppsFlyerState().started;
}

bool AppsFlyer::SetConversionData(const std::string& jsonText, const std::string& source,
                                  std::string& error) {
    // With exceptions turned off, broken JSON comes back as a discarded value and is reported
    // through the error text like a wrong type.
    const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = source + ": expected a JSON object";
        return false;
    }
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    const auto status = doc.find("af_status");
    if (status == doc.end() || !status->is_string() ||
        (*status != "Organic" && *status != "Non-organic")) {
        error = source + ": af_status: expected \"Organic\" or \"Non-organic\"";
        return false;
    }
    data["af_status"] = *status;
    if (const auto media = doc.find("media_source"); media != doc.end()) {
        if (!media->is_string() || media->get_ref<const std::string&>().size() > MaxMediaSource) {
            error = source + ": media_source: expected text of at most 100 characters";
            return false;
        }
        data["media_source"] = *media;
    }
    if (const auto referrer = doc.find("referrerUID"); referrer != doc.end()) {
        const std::string text = referrer->is_string() ? referrer->get<std::string>() : "";
        // The order of these tests matters: at most ten characters, all digits, means stoll can
        // neither throw nor overflow. "2147483648" passes the length and digit tests and fails the
        // last one. A value that is not text was turned into an empty string and fails first.
        if (text.empty() || text.size() > 10 ||
            text.find_first_not_of("0123456789") != std::string::npos || std::stoll(text) < 1 ||
            std::stoll(text) > 2147483647) {
            error = source + ": referrerUID: expected a user id from 1 to 2147483647 as text";
            return false;
        }
        data["referrerUID"] = text;
    }
    // By now data holds just the accepted fields, so a key it lacks is an unknown one. A new field
    // must be copied into data before this loop, or it will be refused.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!data.contains(it.key())) {
            error = source + ": " + it.key() + ": unknown field";
            return false;
        }
    }
    // Stored after the last check, so a rejected call leaves the earlier data in place.
    AppsFlyerState().conversionData = data.dump();
    return true;
}

// Goes through the same checks as a file would, so the length limit holds here too and errors name
// the flag. Just the exact word "organic" gives an organic install.
bool AppsFlyer::SetInstallSource(const std::string& mediaSource, std::string& error) {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    if (mediaSource == "organic") {
        data["af_status"] = "Organic";
    } else {
        data["af_status"] = "Non-organic";
        data["media_source"] = mediaSource;
    }
    return SetConversionData(data.dump(), "--install-source", error);
}

const std::optional<std::string>& AppsFlyer::ConversionData() {
    return AppsFlyerState().conversionData;
}

bool AppsFlyer::Recording() {
    return !EventLogFile::Folder().empty();
}

void AppsFlyer::sendEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& eventValues) {
    if (!Recording()) return;
    nlohmann::ordered_json line;
    line["time"] = EventTimeNow();
    line["name"] = eventName;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : eventValues) params[key] = value;
    line["params"] = std::move(params);
    AppsFlyerFile().Append(line);
}

std::filesystem::path AppsFlyer::FilePath() {
    return AppsFlyerFile().Path();
}

// The launched key stays in the settings, so a run after a reset is no first launch. The
// generation is raised, not zeroed, so that routines still waiting see a different number.
void AppsFlyer::Reset() {
    AppsFlyerFile().Reset();
    AfState& s = AppsFlyerState();
    s.listener = nullptr;
    s.started = false;
    s.conversionData.reset();
    s.oneLinkID.clear();
    ++s.generation;
}

}  // namespace platform
