/*
 * Prepares what the server needs before it starts: its data folder, the listen address, the
 * encryption key and the settings. Key and settings follow the same path: a missing file is
 * created first, then the file is read back and checked like one edited by hand. Settings are laid
 * over built-in defaults, which also act as the schema for the nested game values. The parsing and
 * loading functions return false with a message naming the option or field, and fill their results
 * only on success.
 */
#include "server/ServerSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BuildInfo.h"
#include "server/RemoteConfigRoute.h"
#include "services/AES.h"

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With only HOME=/home/u the result is
// /home/u/.local/share/, the game name, then /server. Nothing is created here; the loaders below
// make the parent folder of the file they write.
fs::path ServerDataFolder() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = fs::path(xdg) / LINEHOLDS_GAME_NAME;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share" / LINEHOLDS_GAME_NAME;
    else
        base = fs::current_path() / ("." LINEHOLDS_GAME_NAME);
    return base / "server";
}

bool ParseListen(const std::string& text, std::string& host, int& port, std::string& error) {
    // The last colon splits the text, since an IPv6 host has colons of its own: "[::1]:8080" gives
    // host "[::1]" and port text "8080". An empty host or an empty port is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "--listen " + text + ": expected HOST:PORT";
        return false;
    }
    const std::string portText = text.substr(colon + 1);
    // The order matters: at most five characters, all digits, are left when std::stoi runs, so it
    // can neither throw nor overflow. "99999" gets that far and fails the range test. Port 0
    // passes and lets Bind pick a free port.
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(portText) > 65535) {
        error = "--listen " + text + ": the port must be a number from 0 to 65535";
        return false;
    }
    host = text.substr(0, colon);
    // The brackets only separate an IPv6 address from the port, so "[::1]" becomes "::1". A bare
    // "[]" is too short to be stripped.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    port = std::stoi(portText);
    return true;
}

bool LoadOrMakeKey(const fs::path& file, std::string& key, std::string& error) {
    std::error_code ec;
    // An existing file is never overwritten, because a new key would no longer match the one
    // clients already use. The error code from making the folder is not examined: if the folder is
    // missing, the open below fails and reports it.
    if (!fs::exists(file, ec)) {
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // O_EXCL: two servers starting at once must not both write a key.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            const std::string made = AES::MakeRandomKey() + "\n";
            // A short write counts as failure too, since part of a key is useless. The fchmod sets
            // exactly owner read and write, even where the process umask removed some of those
            // bits at creation.
            const bool ok =
                ::write(fd, made.data(), made.size()) == static_cast<ssize_t>(made.size());
            ::fchmod(fd, 0600);
            ::close(fd);
            if (!ok) {
                error = "--key-file " + file.string() + ": cannot write the new key";
                return false;
            }
        } else if (errno != EEXIST) {
            error = "--key-file " + file.string() + ": cannot create the key file";
            return false;
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "--key-file " + file.string() + ": cannot read the key file";
        return false;
    }
    // Trailing line ends are dropped, both the one written above and any an editor adds, since
    // they are not part of the key. Other characters, spaces included, stay and are judged by
    // IsValidKey.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!AES::IsValidKey(text)) {
        // The key itself is never repeated in the message.
        error = "--key-file " + file.string() + ": the key must be 32 printable ASCII characters";
        return false;
    }
    key = text;
    return true;
}

namespace {
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// Fits a 32-bit int, so an accepted amount can be held in one.
constexpr long long MaxAmount = 1000000000;

ordered IntArray(std::initializer_list<int> values) {
    ordered a = ordered::array();
    for (int v : values) a.push_back(v);
    return a;
}

// Copies `from[name]` over `to[name]` after checking it has the type and range of the default.
bool Merge(const json& from, ordered& to, const std::string& path, std::string& error) {
    // The default in `to` decides which check applies. Objects recurse field by field, so fields
    // absent from `from` keep their defaults, and the path grows along the way to give messages
    // such as "GameConfigs.cost.lotto". A failure can leave earlier fields already changed, so
    // callers must pass a copy they can discard.
    if (to.is_object()) {
        if (!from.is_object()) {
            error = path + ": expected an object";
            return false;
        }
        for (auto it = from.begin(); it != from.end(); ++it) {
            // This test must come before to[it.key()], which would otherwise insert the unknown
            // field.
            if (!to.contains(it.key())) {
                error = path + "." + it.key() + ": unknown field";
                return false;
            }
            if (!Merge(it.value(), to[it.key()], path + "." + it.key(), error)) return false;
        }
        return true;
    }
    if (to.is_boolean()) {
        if (!from.is_boolean()) {
            error = path + ": expected true or false";
            return false;
        }
        to = from.get<bool>();
        return true;
    }
    // A number written as 5.0 is a float in the JSON library and is refused. An unsigned value too
    // large for long long turns negative in the conversion and fails the lower bound.
    auto integer = [&](const json& v, const std::string& where, long long& out) {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > MaxAmount) {
            error = where + ": expected an integer from 0 to " + std::to_string(MaxAmount);
            return false;
        }
        out = v.get<long long>();
        return true;
    };
    if (to.is_number_integer()) {
        long long v = 0;
        if (!integer(from, path, v)) return false;
        to = v;
        return true;
    }
    if (to.is_array()) {
        if (!from.is_array() || from.size() > 64) {
            error = path + ": expected an array of at most 64 elements";
            return false;
        }
        // An array is replaced as a whole and may change length: a default of four rewards can
        // become two. The first default element sets the type for all; an empty default takes
        // integers.
        const bool strings = !to.empty() && to.front().is_string();
        ordered out = ordered::array();
        for (std::size_t i = 0; i < from.size(); ++i) {
            const std::string where = path + "[" + std::to_string(i) + "]";
            if (strings) {
                if (!from[i].is_string() || from[i].get<std::string>().size() > 64) {
                    error = where + ": expected a text of at most 64 bytes";
                    return false;
                }
                out.push_back(from[i].get<std::string>());
            } else {
                long long v = 0;
                if (!integer(from[i], where, v)) return false;
                out.push_back(v);
            }
        }
        to = out;
        return true;
    }
    error = path + ": unexpected field";
    return false;
}
}  // namespace

namespace {
// Callers must pass bounds that fit an int, or the cast below would lose bits. `out` is untouched
// on failure.
bool IntegerIn(const json& v, long long lo, long long hi, const std::string& source,
               const std::string& field, int& out, std::string& error) {
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
        error = source + ": " + field + ": expected an integer from " + std::to_string(lo) +
                " to " + std::to_string(hi);
        return false;
    }
    out = static_cast<int>(v.get<long long>());
    return true;
}
}  // namespace

// Types matter here as much as values, because Merge accepts only what matches them: a field
// missing here is unknown in the settings file, and an integer default never accepts a fraction.
ServerConfig DefaultServerConfig() {
    ServerConfig c;
    ordered g = ordered::object();
    g["lottoReward"] = IntArray({10, 20, 50, 100});
    g["lottoRewardType"] = ordered::array({"coin", "coin", "coin", "coin"});
    // The JSON library reads a braced list as an object when every element is a pair starting with
    // a string; other lists become arrays.
    g["giftReward"] = {{"daily_bonus", IntArray({50, 60, 70, 80, 90, 100, 150})},
                       {"bind_facebook", 200},
                       {"watch_video", 50}};
    g["canRedeem"] = false;
    g["cost"] = {{"reward0", 0}, {"reward1", 100}, {"reward2", 200}, {"lotto", 50}};
    g["daily"] = {{"scratch", 3}, {"lotto", 3}, {"reward", 5}, {"video", 10}, {"share", 3}};
    g["global"] = {{"canRedeem", false},
                   {"minRedeemAmount", 1000},
                   {"daily_ranking_reward", IntArray({100, 50, 20})}};
    c.gameConfigs = g;
    c.remoteConfig = DefaultRemoteConfig();
    return c;
}

bool ParseServerConfig(const json& doc, const std::string& source, ServerConfig& config,
                       std::string& error) {
    // Work happens on a copy that starts from the defaults, so an empty object is valid settings,
    // and `config` changes only when the whole document has passed.
    ServerConfig c = DefaultServerConfig();
    if (!doc.is_object()) {
        error = source + ": expected a JSON object";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "gameId") {
            if (!v.is_number_integer() || v.get<long long>() < 1 ||
                v.get<long long>() > 2147483647) {
                error = source + ": gameId: expected an integer from 1 to 2147483647";
                return false;
            }
            c.gameId = v.get<int>();
        } else if (k == "maxBodyBytes") {
            if (!v.is_number_integer() || v.get<long long>() < 1024 ||
                v.get<long long>() > 16 * 1024 * 1024) {
                error = source + ": maxBodyBytes: expected an integer from 1024 to 16777216";
                return false;
            }
            c.maxBodyBytes = v.get<std::size_t>();
        } else if (k == "tokenLifetimeSeconds") {
            if (!IntegerIn(v, 60, 365LL * 24 * 3600, source, k, c.tokenLifetimeSeconds, error))
                return false;
        } else if (k == "requestsPerMinute") {
            if (!IntegerIn(v, 1, 60000000, source, k, c.requestsPerMinute, error)) return false;
        } else if (k == "requestBurst") {
            if (!IntegerIn(v, 1, 1000000, source, k, c.requestBurst, error)) return false;
        } else if (k == "GameConfigs") {
            if (!Merge(v, c.gameConfigs, source + ": GameConfigs", error)) return false;
        } else if (k == "RemoteConfig") {
            // Unlike GameConfigs, which is merged, a RemoteConfig object replaces the default one
            // entirely.
            if (!ParseRemoteConfig(v, source + ": RemoteConfig", c.remoteConfig, error))
                return false;
        } else {
            // Refusing unknown names makes a misspelt setting stop the load instead of silently
            // leaving its default in force.
            error = source + ": " + k + ": unknown field";
            return false;
        }
    }
    config = c;
    return true;
}

bool LoadOrMakeServerConfig(const fs::path& file, ServerConfig& config, std::string& error) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // The new file lists every setting with its default, so it doubles as a template to edit.
        // It is then read back below, so the defaults must themselves pass ParseServerConfig.
        const ServerConfig d = DefaultServerConfig();
        ordered doc = ordered::object();
        doc["gameId"] = d.gameId;
        doc["maxBodyBytes"] = d.maxBodyBytes;
        doc["tokenLifetimeSeconds"] = d.tokenLifetimeSeconds;
        doc["requestsPerMinute"] = d.requestsPerMinute;
        doc["requestBurst"] = d.requestBurst;
        doc["GameConfigs"] = d.gameConfigs;
        doc["RemoteConfig"] = d.remoteConfig;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file);
        out << doc.dump(2) << "\n";
        if (!out) {
            error = "--config " + file.string() + ": cannot write the default settings";
            return false;
        }
    }
    std::ifstream in(file);
    if (!in) {
        error = "--config " + file.string() + ": cannot read";
        return false;
    }
    // With exceptions turned off, a syntax error or an empty file yields a discarded value, which
    // must be tested before any other use.
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "--config " + file.string() + ": not valid JSON";
        return false;
    }
    return ParseServerConfig(doc, "--config " + file.string(), config, error);
}
