#include "engine/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    // Straight from the descriptor: a file stream cost seven times the instructions of the
    // read itself, and every asset of a battle comes through here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    // A regular file's size is known; a pipe or a device is read until it ends.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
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
