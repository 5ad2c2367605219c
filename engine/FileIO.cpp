#include "engine/FileIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // A read error stops the loop as the end of the file does; only the bad bit tells them apart.
    if (in.bad()) return std::nullopt;
    return text;
}

bool ReplaceFileAtomically(const fs::path& path, const FileFiller& fill, std::string& why,
                           FileAccess access) {
    std::error_code ec;
    // A device or a pipe (/dev/null, /dev/stdout) is written where it is: renaming a
    // file over it would replace the device itself, and atomic means nothing there.
    const fs::file_status target = fs::status(path, ec);
    if (!ec && fs::exists(target) && !fs::is_regular_file(target) && !fs::is_directory(target)) {
        std::string fillWhy;
        if (fill(path, fillWhy)) return true;
        why = fillWhy;
        return false;
    }
    ec.clear();
    // A folder that cannot be made shows as a temporary that cannot be written.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    if (access == FileAccess::Private) {
        // Made empty and owner-only before anything is written, so the content never sits
        // in a file others may read; writers that truncate keep the mode.
        fs::remove(temporary, ec);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        ::close(fd);
    }
    if (!fill(temporary, why)) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        why = ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const fs::path& path, std::string_view text, std::string& why,
                         FileAccess access) {
    const FileFiller fill = [text](const fs::path& temporary, std::string& fillWhy) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            fillWhy = std::strerror(errno);
            return false;
        }
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fillWhy = n < 0 ? std::strerror(errno) : "nothing could be written";
                ::close(fd);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        // A full disk may only show when the file is closed.
        if (::close(fd) != 0) {
            fillWhy = std::strerror(errno);
            return false;
        }
        return true;
    };
    return ReplaceFileAtomically(path, fill, why, access);
}

}  // namespace engine
