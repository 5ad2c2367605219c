#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/leveltool/LevelPlay.h"

// Draws the difficulty curve: one bar per level, its height the bot's median time to
// win, its colour the win rate, a whisker for the spread. Written as a PNG.
// False, with `error` set, when the font or the file cannot be used.
bool DrawReportChart(const std::vector<LevelPlayStats>& levels, const std::string& title,
                     const std::filesystem::path& out, std::string& error);
