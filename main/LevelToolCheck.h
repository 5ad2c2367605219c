#pragma once
#include <filesystem>
#include <string>

#include "editor/GameEditorUI.h"

// Runs `leveltool check` on a saved level, the leveltool beside this program, in a
// process of its own: the check builds a fresh engine, and one engine runs at a time.
// `dataFlag`: the game's --data, handed on.
LevelCheckOutcome RunLevelToolCheck(const std::filesystem::path& levelTool,
                                    const std::string& dataFlag, const std::filesystem::path& file);
