#pragma once
#include <string>

#include <nlohmann/json.hpp>

// The remote configuration the game fetches at start-up ("game/remoteConfig"), served
// from the "RemoteConfig" object of the server's settings file.

// Plain values by key: keys of 1 to 64 characters of a-z, 0-9 and '_'; values true,
// false, whole numbers, numbers or texts of at most 1024 characters. False with
// `error` naming `source` and the key.
bool ParseRemoteConfig(const nlohmann::json& value, const std::string& source,
                       nlohmann::ordered_json& out, std::string& error);

// The answer's text: the configured object, or null when the settings have none.
std::string RemoteConfigAnswer(const nlohmann::ordered_json& remoteConfig);

// What a fresh settings file holds: the game's own defaults.
nlohmann::ordered_json DefaultRemoteConfig();
