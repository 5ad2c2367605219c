/*
 * Keeps the account's profile as a typed document in memory beside its stored JSON text. A Set
 * changes the unit, then Commit writes it out as text, stores that and hands it to the uploader;
 * UpdateLocalJsonData goes the other way, replacing both text and unit without an upload. Values
 * pass through text when read and when written, so JsonToObj alone decides their type.
 */
#include "services/VeyProfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "framework/StaticReset.h"

namespace {
using ojson = nlohmann::ordered_json;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Gives the shortest text that reads back as the same float, whatever the locale: 0.1f gives "0.1"
// and 2.0f gives "2", which JsonToObj then types as an integer.
std::string FloatText(float f) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    return std::string(buffer, end);
}

// A member's text as the document's typing reads it.
std::string TextOf(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    // The narrowing undoes the widening done on writing: 0.1f is dumped as 0.10000000149011612 and
    // becomes "0.1" again here.
    if (v.is_number_float()) return FloatText(static_cast<float>(v.get<double>()));
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::string TextOf(const VeyProfileUnit::Value& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) return FloatText(*f);
    return std::get<std::string>(v);
}

// The text and the unit describe the same profile, so code that changes one must bring the other
// along.
struct Store {
    PersistenceData<std::string> localJson{"VeyProfile_LocalJson", R"({"init":false})"};
    std::unique_ptr<VeyProfileUnit> unit;
    std::function<void(const std::string&)> upload;
};

Store& TheStore() {
    static std::unique_ptr<Store> store;
    if (!store) {
        store = std::make_unique<Store>();
        store->unit = std::make_unique<VeyProfileUnit>(store->localJson.Value());
        // A stored text that cannot be read is kept on disk and an empty document used.
        if (!store->unit->IsValid())
            LDebug::LogError("VeyProfile",
                             "the stored profile is not a JSON object; using an empty one");
        // A reset also drops the uploader, which must then be set again; the next use rebuilds the
        // unit from the stored text.
        Tessel::StaticReset::Register([] { store.reset(); });
    }
    return *store;
}
}  // namespace

VeyProfileUnit::VeyProfileUnit(const std::string& text) {
    if (text.empty()) return;
    const ojson doc = ojson::parse(text, nullptr, false);
    if (!doc.is_object()) {
        _valid = false;
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Nulls, objects and arrays have no typed form; they are dropped.
        if (it->is_null() || it->is_object() || it->is_array()) continue;
        // Put replaces an existing key, and the number 12 and the string "12" both arrive as the
        // integer 12.
        Put(it.key(), JsonToObj(TextOf(it.value())));
    }
}

VeyProfileUnit::Value VeyProfileUnit::JsonToObj(const std::string& s) {
    const std::string lower = Lower(s);
    if (lower == "true") return true;
    if (lower == "false") return false;
    std::int32_t i = 0;
    // The whole text must be used up, so "12abc" stays a string. 3000000000 overflows 32 bits here
    // and falls through to float.
    if (auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        ec == std::errc() && p == s.data() + s.size() && !s.empty())
        return i;
    float f = 0;
    // from_chars also accepts "inf" and "nan", which JSON cannot write as numbers; the finite test
    // leaves them strings.
    if (auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
        ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(f))
        return f;
    return s;
}

std::string VeyProfileUnit::DicToJsonString() const {
    ojson doc = ojson::object();
    for (const auto& [key, value] : KeyToObj) {
        // Typed afresh on writing, so a string "12" set by a caller is written as the number 12.
        const Value typed = JsonToObj(TextOf(value));
        if (const auto* b = std::get_if<bool>(&typed))
            doc[key] = *b;
        else if (const auto* i = std::get_if<std::int32_t>(&typed))
            doc[key] = *i;
        else if (const auto* f = std::get_if<float>(&typed))
            doc[key] = *f;
        else
            doc[key] = std::get<std::string>(typed);
    }
    return doc.dump();
}

// The pointer is good only until KeyToObj next changes.
const VeyProfileUnit::Value* VeyProfileUnit::Find(const std::string& key) const {
    for (const auto& [k, v] : KeyToObj)
        if (k == key) return &v;
    return nullptr;
}

void VeyProfileUnit::Put(const std::string& key, Value value) {
    for (auto& [k, v] : KeyToObj) {
        if (k == key) {
            // Replaced in place, so the member keeps its position in the written document.
            v = std::move(value);
            return;
        }
    }
    KeyToObj.emplace_back(key, std::move(value));
}

VeyProfileUnit& VeyProfile::Unit() {
    return *TheStore().unit;
}

void VeyProfile::Commit() {
    Store& s = TheStore();
    s.localJson.SetValue(s.unit->DicToJsonString());
    // Saved first, so the uploader receives exactly the stored text; with no uploader set the
    // change stays local.
    if (s.upload) s.upload(s.localJson.Value());
}

void VeyProfile::UpdateLocalJsonData(const std::string& data) {
    LDebug::Log("VeyProfile", "UpdateLocalJsonData :" + data);
    // Parsed before the store is touched, so a refusal leaves text and unit as they were.
    auto unit = std::make_unique<VeyProfileUnit>(data);
    if (!unit->IsValid()) {
        // The local copy stays: a broken text from outside never replaces a good one.
        LDebug::LogError("VeyProfile",
                         "the profile received is not a JSON object; the local one is kept");
        return;
    }
    Store& s = TheStore();
    s.localJson.SetValue(data);
    s.unit = std::move(unit);
}

std::string VeyProfile::LocalJson() {
    return TheStore().localJson.Value();
}

void VeyProfile::SetUploader(std::function<void(const std::string&)> upload) {
    TheStore().upload = std::move(upload);
}
