#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "framework/LDebug.h"
#include "framework/PersistenceData.h"

// The parsed profile document: named booleans, integers, floats and strings in the
// order they were added. Every member is typed from its text, so a string "12" reads
// back as an integer after a round trip, as the account's other clients expect.
class VeyProfileUnit {
public:
    using Value = std::variant<bool, std::int32_t, float, std::string>;

    explicit VeyProfileUnit(const std::string& json = "");
    // False when the text is not a JSON object (the unit is then empty).
    bool IsValid() const { return _valid; }

    template <class T>
    T Get(const std::string& key, T defaultValue) const {
        const Value* v = Find(key);
        if (!v) {
            LDebug::LogWarning("VeyProfile", "You use key:" + key + " get profile is not exist");
            return defaultValue;
        }
        if (const auto* typed = std::get_if<Stored<T>>(v)) return *typed;
        LDebug::LogError("VeyProfile", "Parse error. check type");
        return T{};
    }
    template <class T>
    void Set(const std::string& key, T value) {
        Put(key, Value(Stored<T>(std::move(value))));
    }

    std::string DicToJsonString() const;
    static Value JsonToObj(const std::string& stringValue);

    std::vector<std::pair<std::string, Value>> KeyToObj;

private:
    template <class T>
    using Stored = std::conditional_t<std::is_same_v<T, const char*>, std::string, T>;
    const Value* Find(const std::string& key) const;
    void Put(const std::string& key, Value value);
    bool _valid = true;
};

// The account's profile document: kept as one stored JSON text, every change uploaded
// through the hook the local user system sets, replaced from the server on a fresh
// installation.
class VeyProfile {
public:
    static constexpr const char* InitKey = "init";

    static bool IsInit() { return Unit().Get<bool>(InitKey, false); }
    template <class T>
    static T Get(const std::string& key, T defaultValue) {
        return Unit().Get<T>(key, std::move(defaultValue));
    }
    template <class T>
    static void Set(const std::string& key, T value) {
        Unit().Set<T>(key, std::move(value));
        Commit();
    }
    static void UpdateLocalJsonData(const std::string& data);
    static std::string LocalJson();

    // Where a changed document goes (the local user system's UpdateProfile).
    static void SetUploader(std::function<void(const std::string&)> upload);

private:
    static VeyProfileUnit& Unit();
    static void Commit();
};
