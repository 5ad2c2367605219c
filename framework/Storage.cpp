/*
 * Each call fetches the settings store from the engine anew and passes the key on, so no reference
 * to the store is held between calls. Typed reads come back as optionals, and the caller's default
 * fills in when one is empty; that default is not written back.
 */
#include "framework/Storage.h"

#include "engine/Engine.h"

Storage& Storage::Instance() {
    static Storage instance;
    return instance;
}

engine::SettingsStore& Storage::Store() {
    return engine::Engine::Get().settings();
}

bool Storage::HasKey(const std::string& key) const {
    return Store().HasKey(key);
}
int Storage::GetInt(const std::string& key, int defaultValue) const {
    return Store().GetInt(key).value_or(defaultValue);
}
void Storage::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
bool Storage::GetBool(const std::string& key, bool defaultValue) const {
    // The default travels as 1 or 0 too, and a stored int other than 0 reads as true.
    return GetInt(key, defaultValue ? 1 : 0) != 0;
}
void Storage::SetBool(const std::string& key, bool value) {
    SetInt(key, value ? 1 : 0);
}
float Storage::GetFloat(const std::string& key, float defaultValue) const {
    return Store().GetFloat(key).value_or(defaultValue);
}
void Storage::SetFloat(const std::string& key, float value) {
    Store().SetFloat(key, value);
}
std::string Storage::GetString(const std::string& key, const std::string& defaultValue) const {
    return Store().GetString(key).value_or(defaultValue);
}
void Storage::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
void Storage::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
Storage::Kind Storage::KindOf(const std::string& key) const {
    // The first typed read that yields something decides. Presence is tested, not the value, so a
    // stored 0 or false still reports Int.
    auto& store = Store();
    if (store.GetInt(key)) return Kind::Int;
    if (store.GetFloat(key)) return Kind::Float;
    if (store.GetString(key)) return Kind::String;
    return Kind::None;
}

void Storage::DeleteAll() {
    Store().DeleteAll();
}
