#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Who may read a file the game writes: anyone the umask allows, or only the player
// (0600, for files that hold secrets or tokens).
enum class FileAccess { Shared = 0, Private = 1 };

// The whole content of a file, or nothing when it is missing, a folder or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Fills the temporary file it is given; on failure says why.
using FileFiller = std::function<bool(const std::filesystem::path& temporary, std::string& why)>;

// Writes a whole file beside its place ("<path>.tmp") and renames it into place, so a
// reader sees the old file or the new one, never a part. Missing parent folders are
// made. On failure the old file stays as it was, no temporary is left behind and `why`
// says what went wrong.
bool ReplaceFileAtomically(const std::filesystem::path& path, const FileFiller& fill,
                           std::string& why, FileAccess access = FileAccess::Shared);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string& why,
                         FileAccess access = FileAccess::Shared);

}  // namespace engine
