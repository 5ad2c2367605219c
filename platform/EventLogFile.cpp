#include "platform/EventLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
struct Shared {
    fs::path folder;
    // One warning per folder: a full disk fails every service's file at once.
    bool warned = false;
};

Shared& FolderState() {
    static Shared shared;
    return shared;
}
}  // namespace

EventLogFile::EventLogFile(std::string fileName) : _fileName(std::move(fileName)) {}

EventLogFile::~EventLogFile() {
    Close();
}

void EventLogFile::SetFolder(fs::path folder) {
    FolderState().folder = std::move(folder);
    FolderState().warned = false;
}

const fs::path& EventLogFile::Folder() {
    return FolderState().folder;
}

fs::path EventLogFile::Path() const {
    return Folder().empty() ? fs::path() : Folder() / _fileName;
}

void EventLogFile::Reset() {
    Close();
    _openFolder.clear();
}

void EventLogFile::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

void EventLogFile::WarnOnce(const std::string& why) const {
    if (FolderState().warned) return;
    FolderState().warned = true;
    if (auto* eng = engine::Engine::TryGet()) {
        eng->log().Write(engine::LogType::Warning,
                         "Cannot write events to " + Path().string() + " (" + why +
                             "); events are dropped while it cannot be written");
    }
}

bool EventLogFile::EnsureOpen() {
    const fs::path& folder = Folder();
    if (_fd >= 0 && folder == _openFolder) return true;
    Close();
    _openFolder = folder;
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows in the open below
    const int fd =
        ::open((folder / _fileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        WarnOnce(std::strerror(errno));
        return false;
    }
    _fd = fd;
    return true;
}

bool EventLogFile::Append(const nlohmann::ordered_json& event) {
    if (Folder().empty()) return false;
    if (!EnsureOpen()) return false;
    // Text from the game may hold broken UTF-8; it is written with replacements rather than
    // refused.
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line.push_back('\n');

    struct stat st {};
    const off_t before = ::fstat(_fd, &st) == 0 ? st.st_size : -1;
    std::size_t done = 0;
    int error = ENOSPC;  // a write that moves nothing without an error means a full device
    while (done < line.size()) {
        const ssize_t n = ::write(_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done == line.size()) return true;
    if (done > 0 && before >= 0 && ::ftruncate(_fd, before) != 0) {
        // Nothing more to do: the reader skips a line it cannot parse.
    }
    WarnOnce(std::strerror(error));
    // Reopened on the next event, which may find the space or the permission back.
    Close();
    return false;
}

long long EventTimeNow() {
    return static_cast<long long>(engine::Engine::Get().time().UtcMilliseconds());
}

}  // namespace platform
