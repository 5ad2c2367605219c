#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// What the server is started with, after its flags and files are checked.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8125;
    std::string db;          // a SQLite file; empty: accounts.db in the data folder
    std::string keyFile;     // empty: aes.key in the data folder
    std::string configFile;  // empty: config.json in the data folder
    int threads = 32;
};

// $XDG_DATA_HOME/lineholds/server (or ~/.local/share/lineholds/server).
std::filesystem::path ServerDataFolder();

// "HOST:PORT" with a port from 0 (any free one) to 65535; false with `error` naming the flag.
bool ParseListen(const std::string& text, std::string& host, int& port, std::string& error);

// Reads the shared AES key; a missing file is made with a fresh random key, readable
// and writable by its user alone. False with `error` naming the file.
bool LoadOrMakeKey(const std::filesystem::path& file, std::string& key, std::string& error);

// The server's settings file: {"gameId": 125, "maxBodyBytes": N, "tokenLifetimeSeconds": N,
// "requestsPerMinute": N, "requestBurst": N, "GameConfigs": {...}, "RemoteConfig": {...}}.
// Every field is checked for type and range; a missing field keeps its default. A missing
// file is written with the defaults. False with `error` naming the file and the field.
struct ServerConfig {
    int gameId = 125;
    std::size_t maxBodyBytes = 128 * 1024;
    // How long a login's token is honoured; a player logs in again each session anyway.
    int tokenLifetimeSeconds = 30 * 24 * 3600;
    // Per client address: a steady rate, and how many may come at once above it.
    int requestsPerMinute = 1200;
    int requestBurst = 200;
    nlohmann::ordered_json gameConfigs;
    nlohmann::ordered_json remoteConfig;  // null: the file has none
};
ServerConfig DefaultServerConfig();
bool ParseServerConfig(const nlohmann::json& doc, const std::string& source, ServerConfig& config,
                       std::string& error);
bool LoadOrMakeServerConfig(const std::filesystem::path& file, ServerConfig& config,
                            std::string& error);
