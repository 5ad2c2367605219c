#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Reads through to another store and keeps every change in memory: a run that must
// leave the player's settings as they are (a test level) still plays with them.
class OverlaySettingsStore final : public SettingsStore {
public:
    explicit OverlaySettingsStore(std::unique_ptr<SettingsStore> base) : _base(std::move(base)) {}
    bool HasKey(const std::string& key) const override;
    std::optional<std::int32_t> GetInt(const std::string& key) const override;
    std::optional<float> GetFloat(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, std::int32_t value) override { _changes[key] = value; }
    void SetFloat(const std::string& key, float value) override { _changes[key] = value; }
    void SetString(const std::string& key, const std::string& value) override {
        _changes[key] = value;
    }
    void DeleteKey(const std::string& key) override { _changes[key] = std::nullopt; }
    void DeleteAll() override;
    std::size_t Count() const override;
    SettingsStore& Base() { return *_base; }

private:
    const SettingValue* Find(const std::string& key, bool& shadowed) const;
    std::unique_ptr<SettingsStore> _base;
    std::unordered_map<std::string, std::optional<SettingValue>>
        _changes;  // nullopt: deleted in this run
    bool _cleared = false;
};

// How the settings file was found, and whether this run's changes reach it.
enum class SettingsHealth {
    Saving = 0,     // read, and every change is written
    NotSaving = 1,  // read (or salvaged), but the disk refuses writes: changes last this run only
    Salvaged = 2,   // some pages were damaged: every readable value was kept, the file moved aside
    Replaced = 3,   // nothing in it could be read: moved aside, a new file started
};

// For tests of a disk that refuses: the SQLite VFS to open the files through.
struct SettingsOpenOptions {
    std::string vfs;  // empty: the default one
};

// One SQLite file in WAL mode. Every Set/Delete is its own committed transaction
// before the call returns, so a killed process loses no acknowledged write.
// Reads are served from a copy in memory that mirrors the file.
// "Cannot write" is kept apart from "cannot read": a file that is read-only, in a
// read-only folder, on a full disk or held by another game keeps its values for the
// run, unsaved; only a file SQLite cannot read is moved aside, after every value
// still readable in it has been taken over into the new one.
class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens (or creates) the file. A damaged file is moved aside as
    // "<name>.corrupt-<time>" and a new one is started with what could be salvaged.
    // Null only when there is no file and none can be made.
    static std::unique_ptr<SqliteSettingsStore> Open(const std::filesystem::path& file,
                                                     LogSink& log, const std::string& timeStamp,
                                                     const SettingsOpenOptions& options = {});
    ~SqliteSettingsStore() override;

    SettingsHealth Health() const { return _health; }
    bool Saving() const { return _db != nullptr && _saving; }
    // What the player should be told, in one short sentence; empty while all is well.
    const std::string& Problem() const { return _problem; }
    // Where a damaged file was moved; empty when nothing was moved.
    const std::filesystem::path& MovedTo() const { return _movedTo; }
    // Called with Problem() when a write fails during the run (the disk filled up).
    std::function<void(const std::string&)> onProblem;
    // Called for each value written to the file (null: the key deleted): before the
    // write begins (`committed` false) and again once its transaction is committed. A
    // refused write is never reported committed: this is what a run may acknowledge.
    std::function<void(const std::string& key, const SettingValue* value, bool committed)> onWrite;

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
    // False when a row could not be read: the file is damaged.
    bool LoadAll();
    void Write(const std::string& key, const SettingValue& value);
    // A write or delete failed with `code`: stop writing for this run and say so once.
    void StopSaving(int code, const std::string& what);

    sqlite3* _db = nullptr;  // null when the file is only read (NotSaving from the start)
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::filesystem::path _file;
    LogSink& _log;
    std::unordered_map<std::string, SettingValue> _cache;
    SettingsHealth _health = SettingsHealth::Saving;
    bool _saving = true;
    std::string _problem;
    std::filesystem::path _movedTo;
};

}  // namespace engine
