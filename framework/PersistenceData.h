#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/TypeName.h"
#include "framework/Storage.h"

// A typed stored value: loads itself when constructed, writes through on every
// assignment (even of the same value) and raises OnValueChange(old, new).
// The default lives only in memory until the first assignment.
template <class T>
class PersistenceData {
public:
    PersistenceData(std::string key, T defaultValue) : _key(std::move(key)) {
        CheckDataValid();
        if (Storage::Instance().HasKey(GetKey())) {
            _value = defaultValue;
            if (Supported && Storage::Instance().KindOf(GetKey()) != StoredKind()) {
                // A text where a number belongs (an edited or foreign file): the zero a
                // plain read gives would be taken for the player's value.
                Reset(defaultValue, "it holds another kind of value");
            } else {
                Read(defaultValue);
            }
        } else {
            _value = std::move(defaultValue);
        }
    }

    // Puts `value` back, and stores it, in place of a stored value the game cannot use,
    // with one log line naming the key and `why`.
    void Reset(const T& value, const std::string& why) {
        if constexpr (std::is_arithmetic_v<T>) {
            engine::Engine::Get().log().Write(engine::LogType::Warning,
                                              "Stored " + GetKey() + " is not usable (" + why +
                                                  "); reset to " + std::to_string(value));
        } else {
            engine::Engine::Get().log().Write(
                engine::LogType::Warning,
                "Stored " + GetKey() + " is not usable (" + why + "); reset");
        }
        SetValue(value);
    }

    const T& Value() const { return _value; }
    void SetValue(T value) {
        T old = std::move(_value);
        _value = std::move(value);
        Save();
        OnValueChange.Invoke(old, _value);
    }
    operator const T&() const { return _value; }  // NOLINT: reads like the value it holds

    void Save() {
        auto& s = Storage::Instance();
        if constexpr (std::is_same_v<T, bool>) {
            s.SetBool(GetKey(), _value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            s.SetInt(GetKey(), _value);
        } else if constexpr (std::is_same_v<T, float>) {
            s.SetFloat(GetKey(), _value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            s.SetString(GetKey(), _value);
        }
    }
    // Loads from the store; a missing key gives the kind's zero value (the argument is not used).
    void Read(const T& /*defaultValue*/) {
        auto& s = Storage::Instance();
        if constexpr (std::is_same_v<T, bool>) {
            _value = s.GetBool(GetKey(), false);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            _value = s.GetInt(GetKey(), 0);
        } else if constexpr (std::is_same_v<T, float>) {
            _value = s.GetFloat(GetKey(), 0.f);
        } else if constexpr (std::is_same_v<T, std::string>) {
            _value = s.GetString(GetKey(), "");
        }
    }
    std::string GetKey() const { return "PersistenceData_" + std::string(KindTag()) + "_" + _key; }
    const std::string& LogicalKey() const { return _key; }

    void CheckDataValid() const {
        if (!Supported)
            engine::Engine::Get().log().Write(engine::LogType::Error,
                                              engine::TypeName<T>() + " is not support type.");
    }

    // Handlers receive (old value, new value).
    engine::Event<const T&, const T&> OnValueChange;

private:
    static constexpr bool Supported = std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                                      std::is_same_v<T, float> || std::is_same_v<T, std::string>;
    static constexpr Storage::Kind StoredKind() {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t>)
            return Storage::Kind::Int;
        else if constexpr (std::is_same_v<T, float>)
            return Storage::Kind::Float;
        else
            return Storage::Kind::String;
    }
    static constexpr const char* KindTag() {
        if constexpr (std::is_same_v<T, bool>)
            return "System.Boolean";
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return "System.Int32";
        else if constexpr (std::is_same_v<T, float>)
            return "System.Single";
        else if constexpr (std::is_same_v<T, std::string>)
            return "System.String";
        else
            return "System.Object";
    }

    T _value{};
    std::string _key;
};
