#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/TypeName.h"
#include "framework/ConfigIO.h"
#include "framework/StaticReset.h"

namespace detail {
// The JSON object of assets/<name>.json. Nothing when the asset is missing or not a
// valid JSON object (one line is logged for a syntax error or a wrong top level).
inline std::optional<nlohmann::json> LoadConfigJson(const std::string& name) {
    auto& eng = engine::Engine::Get();
    auto text = eng.resources().LoadText(name);
    if (!text) return std::nullopt;
    auto json = engine::ParseJson(*text, name + ".json", eng.log());
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        eng.log().Write(engine::LogType::Error,
                        name + ".json: expected a JSON object at the top level");
        return std::nullopt;
    }
    return json;
}

enum class AssetLoad { Loaded, Missing, Broken };

// Loads assets/<name>.json into `target` through its Fields. A broken asset has
// already said why in one log line.
template <class T>
AssetLoad LoadConfigAsset(const std::string& name, T& target) {
    if (!engine::Engine::Get().resources().Exists(name)) return AssetLoad::Missing;
    auto json = LoadConfigJson(name);
    if (!json) return AssetLoad::Broken;
    ConfigReader reader(*json, name + ".json", engine::Engine::Get().log());
    target.Fields(reader);
    return AssetLoad::Loaded;
}
}  // namespace detail

// The one configuration asset of class T, loaded on first access from the resource
// path equal to the class name; defaults (with a warning) when it is missing.
template <class T>
class ScriptableSingleton {
public:
    virtual ~ScriptableSingleton() = default;

    static T& Instance() {
        if (!cachedInstance) {
            auto loaded = std::make_unique<T>();
            const detail::AssetLoad result = detail::LoadConfigAsset(ResourcePath(), *loaded);
            if (result == detail::AssetLoad::Loaded) {
                Cache(std::move(loaded));
            } else if (result == detail::AssetLoad::Broken) {
                Cache(std::make_unique<T>());
            } else {
                engine::Engine::Get().log().Write(
                    engine::LogType::Warning,
                    "No instance of " + ResourcePath() + " found, using default values");
                Cache(std::make_unique<T>());
            }
        }
        return *cachedInstance;
    }
    static std::string ResourcePath() { return engine::TypeName<T>(); }
    static std::string FileName() { return ResourcePath(); }
    // Drops the cached asset so the next access loads it again.
    static void Unload() { cachedInstance.reset(); }

    virtual void HandleOnEnable() {}

private:
    static void Cache(std::unique_ptr<T> instance) {
        cachedInstance = std::move(instance);
        Tessel::StaticReset::Register([] { cachedInstance.reset(); });
        cachedInstance->HandleOnEnable();
    }
    static inline std::unique_ptr<T> cachedInstance;
};
