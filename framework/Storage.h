#pragma once
#include <string>

namespace engine {
class SettingsStore;
}

// Facade over the engine's stored settings that adds booleans (stored as 1 and 0).
// Keeps no cache: every call goes to the store.
class Storage {
public:
    static Storage& Instance();

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue) const;
    void SetInt(const std::string& key, int value);
    bool GetBool(const std::string& key, bool defaultValue) const;
    void SetBool(const std::string& key, bool value);
    float GetFloat(const std::string& key, float defaultValue) const;
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    // Forgets every stored setting (the testers' reset); values already read stay in memory.
    void DeleteAll();
    // What the key holds, as the store keeps it (booleans are ints).
    enum class Kind { None, Int, Float, String };
    Kind KindOf(const std::string& key) const;

private:
    Storage() = default;
    static engine::SettingsStore& Store();
};
