#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/ScriptableSingleton.h"

// A configuration record that is looked up by its integer id.
class IConfig {
public:
    virtual ~IConfig() = default;
    virtual int ID() const = 0;
};

// A configuration asset holding a list of records, loaded once from the resource
// path equal to the name of TGroup and indexed by id. The asset reads
//
//     { "_configs": [ { "ID": 1, ... }, { "ID": 2, ... } ] }
//
// where each record is read through its Fields. Other top-level fields go to
// TGroup's own Fields, if it has one. A null entry of the list is logged and left
// out; of two records with the same id the first wins.
template <class TConfig, class TGroup>
class ScriptableConfigGroup {
public:
    static constexpr const char* ListField = "_configs";

    virtual ~ScriptableConfigGroup() = default;

    static TGroup& Instance() {
        static_assert(std::is_base_of_v<IConfig, TConfig>,
                      "records of a config group implement IConfig");
        static_assert(std::is_base_of_v<ScriptableConfigGroup, TGroup>,
                      "TGroup is the asset class itself");
        if (!cachedInstance) {
            auto loaded = std::make_unique<TGroup>();
            const bool found = Load(*loaded);
            Tessel::StaticReset::Register([] { cachedInstance.reset(); });
            cachedInstance = std::move(loaded);
            if (!found) {
                engine::Engine::Get().log().Write(
                    engine::LogType::Warning,
                    "No instance of " + ResourcePath() + " found, using default values");
                cachedInstance->OnCreate();
            }
            // The list cannot change once loaded, so the map is built once rather than on each
            // access.
            cachedInstance->RefreshIdToConfigMap();
            cachedInstance->OnInit();
        }
        return *cachedInstance;
    }
    static std::string ResourcePath() { return engine::TypeName<TGroup>(); }
    static std::string FileName() { return ResourcePath(); }
    // Drops the cached asset so the next access loads it again.
    static void Unload() { cachedInstance.reset(); }

    const std::vector<TConfig>& All() const { return _configs; }
    // Null when no record has the id.
    const TConfig* GetConfigByID(int id) const {
        auto it = _idToConfig.find(id);
        return it == _idToConfig.end() ? nullptr : &_configs[it->second];
    }
    bool TryGetConfigByID(int id, const TConfig*& config) const {
        config = GetConfigByID(id);
        return config != nullptr;
    }
    bool HasConfigByID(int id) const { return _idToConfig.count(id) != 0; }

    // Called on a default instance made because the asset is missing.
    virtual void OnCreate() {}
    // Called once the instance is loaded (or made) and indexed.
    virtual void OnInit() {}

protected:
    void RefreshIdToConfigMap() {
        _idToConfig.clear();
        for (std::size_t i = 0; i < _configs.size(); ++i) {
            const int id = _configs[i].ID();
            if (_idToConfig.count(id)) {
                engine::Engine::Get().log().Write(
                    engine::LogType::Error,
                    ResourcePath() + " config with same ID: " + std::to_string(id));
                continue;
            }
            _idToConfig.emplace(id, i);
        }
    }

    std::vector<TConfig> _configs;
    std::unordered_map<int, std::size_t> _idToConfig;  // id -> position in _configs

private:
    static bool Load(TGroup& group) {
        auto json = detail::LoadConfigJson(ResourcePath());
        if (!json) return false;
        auto& log = engine::Engine::Get().log();
        const std::string file = ResourcePath() + ".json";
        ConfigReader reader(*json, file, log);
        if constexpr (HasFields<TGroup>::value) group.Fields(reader);
        auto list = json->find(ListField);
        if (list == json->end()) return true;
        if (!list->is_array()) {
            log.Write(engine::LogType::Error,
                      file + ": field '" + ListField + "': expected a list; using the default");
            return true;
        }
        const std::string listName = ListField;
        const FieldPath listPath(listName);
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& item = (*list)[i];
            if (item.is_null()) {
                log.Write(engine::LogType::Error, "ScriptableConfigGroup [" + ResourcePath() +
                                                      "]'s " + std::to_string(i) +
                                                      " item is null.");
                continue;
            }
            TConfig record{};
            if (reader.Read(item, record, FieldPath(listPath, i)))
                group._configs.push_back(std::move(record));
        }
        return true;
    }

    static inline std::unique_ptr<TGroup> cachedInstance;
};
