/*
 * Checks the remote values from the settings, supplies a built-in set and turns either into the
 * text that is sent. ParseRemoteConfig collects entries in a separate object and assigns `out`
 * only after the last one passes, so a failure leaves `out` as it was.
 */
#include "server/RemoteConfigRoute.h"

namespace {
constexpr std::size_t MaxKey = 64;
constexpr std::size_t MaxText = 1024;
constexpr std::size_t MaxKeys = 256;
}  // namespace

bool ParseRemoteConfig(const nlohmann::json& value, const std::string& source,
                       nlohmann::ordered_json& out, std::string& error) {
    if (!value.is_object()) {
        error = source + ": expected an object of remote values";
        return false;
    }
    if (value.size() > MaxKeys) {
        error = source + ": more than 256 keys";
        return false;
    }
    // Starting empty makes the given object a full replacement: a key it leaves out is gone, not
    // filled from the defaults.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (key.empty() || key.size() > MaxKey ||
            key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
            error = source + ": '" + key + "': keys are 1 to 64 characters of a-z, 0-9 and _";
            return false;
        }
        const nlohmann::json& v = it.value();
        // Null, arrays and nested objects are refused. The text limit counts bytes, so non-ASCII
        // text reaches it with fewer than 1024 letters.
        const bool plain = v.is_boolean() || v.is_number() ||
                           (v.is_string() && v.get_ref<const std::string&>().size() <= MaxText);
        if (!plain) {
            error = source + ": " + key +
                    ": expected true, false, a number or a text of at most 1024 characters";
            return false;
        }
        parsed[key] = v;
    }
    out = parsed;
    return true;
}

std::string RemoteConfigAnswer(const nlohmann::ordered_json& remoteConfig) {
    return remoteConfig.dump();
}

nlohmann::ordered_json DefaultRemoteConfig() {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    r["free_coin_duration"] = 1800;
    r["is_open_ios_check"] = true;
    return r;
}
