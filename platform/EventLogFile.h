#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

// One stand-in SDK's record of what it was asked to send: a JSON object per line,
// appended to a file in the user data folder. Files that cannot be written (full
// disk, no permission) log one warning per folder and their events are dropped;
// nothing is thrown. Main thread only, like the SDK calls that feed it.
class EventLogFile {
public:
    explicit EventLogFile(std::string fileName);
    ~EventLogFile();
    EventLogFile(const EventLogFile&) = delete;
    EventLogFile& operator=(const EventLogFile&) = delete;

    // The folder every stand-in writes its file to, set by the program from the
    // user data folder. Empty (the default) keeps nothing. A new folder may warn again.
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& Folder();

    // Writes the event as one whole line; false when it was dropped. A line that
    // only got half onto the disk is cut off again, so the file stays readable.
    bool Append(const nlohmann::ordered_json& event);
    // Where the lines go in the current folder (empty while there is none).
    std::filesystem::path Path() const;
    const std::string& FileName() const { return _fileName; }
    // Closes the file, as a fresh process would.
    void Reset();

private:
    bool EnsureOpen();
    void Close();
    void WarnOnce(const std::string& why) const;

    std::string _fileName;
    std::filesystem::path _openFolder;  // the folder _fd was opened in
    int _fd = -1;
};

// Milliseconds since 1970 UTC on the engine's clock: the "time" of every line.
long long EventTimeNow();

}  // namespace platform
