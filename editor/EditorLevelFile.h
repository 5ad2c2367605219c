#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/ActorData.h"

// One actor record of the level being edited: the values the editor shows and
// changes, and the record as it was read, which the save starts from so that
// nothing the editor does not know about is lost.
struct EditorRecord {
    std::shared_ptr<ActorData> data;
    nlohmann::json raw = nlohmann::json::object();
    // Every field read as the game reads it; a record with a bad field is kept as it
    // was and only moved.
    bool readable = true;
};

struct EditorLevel {
    int levelID = 0;
    std::vector<EditorRecord> records;
};

// Reads a level file as the editor keeps it: every record, even one whose type or
// owner the game does not know. Nothing, with `error`, when it is not a level at all.
std::optional<EditorLevel> ReadEditorLevel(const std::string& text, const std::string& fileName,
                                           std::string& error);

// The record as the save writes it. `kept`: a record the editor cannot show as
// itself, written as it was read except for its place.
nlohmann::json EditorRecordJson(const EditorRecord& record, bool kept);

// The level file's text in the shipped files' layout: one actor to a line.
std::string EditorLevelText(int levelID, const std::vector<nlohmann::json>& records);

// "<dir>/<n>.json".
std::filesystem::path LevelFilePath(const std::filesystem::path& dir, int levelID);

// Writes the text through a temporary file renamed over the old one; on failure the
// old file stays as it was and `error` says why.
bool SaveLevelFile(const std::filesystem::path& dir, int levelID, const std::string& text,
                   std::string& error);
