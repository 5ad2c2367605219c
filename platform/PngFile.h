#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/PaintCanvas.h"

namespace platform {

// Writes the canvas as a PNG: to a temporary file first, then renamed into place,
// so a reader never sees half a picture. False with `error` set on failure.
bool SavePng(const engine::PaintCanvas& canvas, const std::filesystem::path& file,
             std::string& error);

// Reads a PNG back (tests and tools); nothing when the file is not a readable picture.
std::optional<engine::PaintCanvas> LoadPng(const std::filesystem::path& file);

}  // namespace platform
