/*
 * Reads a level file into editable records and turns records back into text and a file. Each
 * record keeps its raw JSON beside the parsed values, and EditorRecordJson lays the values over
 * the raw copy, so unknown fields survive a round trip. EditorLevelText then formats those results
 * and SaveLevelFile puts the text on disk. Failures come back as an empty optional or false, with
 * the reason in `error`.
 */
#include "editor/EditorLevelFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/FileIO.h"
#include "engine/LogSink.h"
#include "framework/ConfigIO.h"

namespace fs = std::filesystem;

namespace {

// The enumerations the reader refuses are still the record's own: kept as they are.
template <class E>
void TakeRawEnum(const nlohmann::json& raw, const char* field, E& out) {
    // A field that is missing, not an integer or beyond the int range leaves `out` as the reader
    // set it.
    auto it = raw.find(field);
    if (it == raw.end() || !it->is_number_integer()) return;
    const long long v = it->get<long long>();
    if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<E>(static_cast<int>(v));
}

// The shortest text that reads back as the same float: positions stay "0.9", not
// "0.8999999761581421".
std::string ShortFloat(double v) {
    char buf[32];
    // Nine significant digits tell any two floats apart, so the last round is exact at worst. The
    // float nearest 0.9 already matches at one digit and gives "0.9"; 2.0 comes out as "2".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v)) break;
    }
    return buf;
}

const char* const FieldOrder[] = {"actorID", "actorType",     "actorGroupType", "actorAIType",
                                  "level",   "beginWaitTime", "actorPos",       "levelMax"};

std::string Dump(const nlohmann::json& j) {
    // Floats are caught before the library's own dump, which would print all the digits of the
    // widened double.
    if (j.is_number_float()) return ShortFloat(j.get<double>());
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Dump(j[i]);
        return out + "]";
    }
    if (!j.is_object()) return j.dump();
    // The record's own fields in their usual order, then whatever else it carried.
    std::string out = "{";
    bool first = true;
    auto put = [&](const std::string& key, const nlohmann::json& value) {
        // The key goes through the JSON library to be quoted and escaped; the value recurses, so
        // nested objects follow the same field order.
        out += (first ? "" : ", ") + nlohmann::json(key).dump() + ": " + Dump(value);
        first = false;
    };
    for (const char* key : FieldOrder) {
        if (auto it = j.find(key); it != j.end()) put(key, *it);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(std::begin(FieldOrder), std::end(FieldOrder), it.key()) ==
            std::end(FieldOrder))
            put(it.key(), it.value());
    }
    return out + "}";
}

}  // namespace

std::optional<EditorLevel> ReadEditorLevel(const std::string& text, const std::string& fileName,
                                           std::string& error) {
    // With exceptions switched off, bad text yields a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = fileName + ": not valid JSON";
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("levelActorDatas") || !j["levelActorDatas"].is_array()) {
        error = fileName + ": not a level (no \"levelActorDatas\" list)";
        return std::nullopt;
    }
    EditorLevel level;
    // A missing, negative or too large number is no reason to refuse the file: levelID stays 0.
    if (auto id = j.find("levelID"); id != j.end() && id->is_number_integer() &&
                                     id->get<long long>() >= 0 && id->get<long long>() <= INT32_MAX)
        level.levelID = id->get<int>();
    // Takes the reader's complaints without echoing them; the error count read below is what
    // decides `readable`.
    engine::LogSink quiet(8);
    quiet.SetEcho(false);
    for (const auto& entry : j["levelActorDatas"]) {
        EditorRecord record;
        record.data = std::make_shared<ActorData>();
        if (!entry.is_object()) {
            // Kept in its place in the list with default values in `data`, so that a save can
            // write the entry back.
            record.raw = entry;
            record.readable = false;
            level.records.push_back(std::move(record));
            continue;
        }
        record.raw = entry;
        ConfigReader reader(entry, fileName, quiet);
        record.data->Fields(reader);
        record.readable = reader.Errors() == 0;
        // Has to follow Fields, so that the number in the file wins over whatever the reader left
        // for a value it refused.
        TakeRawEnum(entry, "actorType", record.data->actorType);
        TakeRawEnum(entry, "actorGroupType", record.data->actorGroupType);
        level.records.push_back(std::move(record));
    }
    return level;
}

nlohmann::json EditorRecordJson(const EditorRecord& record, bool kept) {
    nlohmann::json out = record.raw.is_object() ? record.raw : nlohmann::json::object();
    // A bare number or string has no place to update, so it goes back untouched.
    if (!record.raw.is_object() && kept) return record.raw;
    const nlohmann::json mine = ToJson(*record.data);
    if (kept) {
        out["actorPos"] = mine["actorPos"];
        return out;
    }
    // Overwrites the fields ActorData knows and leaves the others from the raw record alone.
    for (auto it = mine.begin(); it != mine.end(); ++it) out[it.key()] = it.value();
    return out;
}

std::string EditorLevelText(int levelID, const std::vector<nlohmann::json>& records) {
    std::string text = "{\n \"levelID\": " + std::to_string(levelID) + ",\n \"levelActorDatas\": [";
    for (std::size_t i = 0; i < records.size(); ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        text += Dump(records[i]);
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket gets a line of its own.
    text += records.empty() ? "]\n}\n" : "\n ]\n}\n";
    return text;
}

fs::path LevelFilePath(const fs::path& dir, int levelID) {
    return dir / (std::to_string(levelID) + ".json");
}

bool SaveLevelFile(const fs::path& dir, int levelID, const std::string& text, std::string& error) {
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, so that ends in
    // this message too.
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": the levels folder does not exist";
        return false;
    }
    const fs::path file = LevelFilePath(dir, levelID);
    std::string why;
    if (!engine::WriteFileAtomically(file, text, why)) {
        error = "cannot save " + file.string() + ": " + why;
        return false;
    }
    return true;
}
