#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Canvas.h"

namespace platform {

// Writes the canvas as a PNG: to a temporary file first, then renamed into place,
// so a reader never sees half a picture. False with `error` set on failure.
bool SavePng(const engine::Canvas& canvas, const std::filesystem::path& file, std::string& error);

// Reads a PNG back (tests and tools); nothing when the file is not a readable picture.
std::optional<engine::Canvas> LoadPng(const std::filesystem::path& file);

}  // namespace platform
