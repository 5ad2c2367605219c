#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class LogSink;

// Stored key-value settings: each key holds one 32-bit int, float or string.
// A read of a key that holds another kind answers nothing, as platform stores do.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual std::optional<std::int32_t> GetInt(const std::string& key) const = 0;
    virtual std::optional<float> GetFloat(const std::string& key) const = 0;
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual std::size_t Count() const = 0;
};

using SettingValue = std::variant<std::int32_t, float, std::string>;

class MemorySettingsStore final : public SettingsStore {
public:
    bool HasKey(const std::string& key) const override { return _values.count(key) != 0; }
    std::optional<std::int32_t> GetInt(const std::string& key) const override;
    std::optional<float> GetFloat(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, std::int32_t value) override { _values[key] = value; }
    void SetFloat(const std::string& key, float value) override { _values[key] = value; }
    void SetString(const std::string& key, const std::string& value) override {
        _values[key] = value;
    }
    void DeleteKey(const std::string& key) override { _values.erase(key); }
    void DeleteAll() override { _values.clear(); }
    std::size_t Count() const override { return _values.size(); }

private:
    std::unordered_map<std::string, SettingValue> _values;
};

// One SQLite file in WAL mode. Every Set/Delete is its own committed transaction
// before the call returns, so a killed process loses no acknowledged write.
// Reads are served from a copy in memory that mirrors the file.
class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens (or creates) the file. A file that is not a usable database is moved
    // aside as "<name>.corrupt-<time>" and a new one is started.
    static std::unique_ptr<SqliteSettingsStore> Open(const std::filesystem::path& file,
                                                     LogSink& log, const std::string& timeStamp);
    ~SqliteSettingsStore() override;

    bool HasKey(const std::string& key) const override { return _cache.count(key) != 0; }
    std::optional<std::int32_t> GetInt(const std::string& key) const override;
    std::optional<float> GetFloat(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, std::int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::size_t Count() const override { return _cache.size(); }

    const std::filesystem::path& File() const { return _file; }

private:
    SqliteSettingsStore(sqlite3* db, std::filesystem::path file, LogSink& log);
    bool Prepare();
    bool LoadAll();
    void Write(const std::string& key, const SettingValue& value);

    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::filesystem::path _file;
    LogSink& _log;
    std::unordered_map<std::string, SettingValue> _cache;
};

}  // namespace engine
