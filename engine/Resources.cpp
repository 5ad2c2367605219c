/*
 * Finds, reads and parses data files named by relative paths. LoadText asks the overrides first
 * and then Resolve, which checks the name and tries the roots in order until a file matches.
 * ParseCached keeps one parsed document per path and hands it out again only while the text is the
 * same. ParseJson does the parsing and turns JSON errors into log entries and an empty result.
 */
#include "engine/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string_view>

#include "BuildInfo.h"
#include "engine/FileIO.h"
#include "engine/LogSink.h"
#include "engine/PlainJson.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> roots, LogSink& log)
    : _roots(std::move(roots)), _log(log) {}

// The error_code overload makes a root that cannot be examined count as absent instead of
// throwing. The result is an empty path when no root is a directory.
fs::path Resources::MainRoot() const {
    for (auto& r : _roots) {
        std::error_code ec;
        if (fs::is_directory(r, ec)) return r;
    }
    return {};
}

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    fs::path p(path);
    // Compares whole path components: "a..b" passes, while "a/../b" is refused even though it
    // would stay inside the root.
    for (auto& part : p) {
        if (part == "..") return false;
    }
    // C file calls stop at a null character, so the file opened would differ from the name checked
    // here.
    return path.find('\0') == std::string::npos;
}

namespace {

// As std::filesystem::path's has_extension: a dot in the last name that does not begin it.
bool NameHasExtension(const std::string& path) {
    // Only the last name counts: "maps/v1.2/level" has no extension despite the dot in its folder,
    // and neither has ".hidden".
    const std::size_t slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0;
}

bool StatIs(const std::string& file, mode_t type) {
    // stat follows symbolic links, so a link to a regular file counts as one. Any failure, not
    // just a missing file, gives false.
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

}  // namespace

std::optional<fs::path> Resources::Resolve(const std::string& path) const {
    if (!IsSafePath(path)) return std::nullopt;
    // Tried in this order within one root before the next root is looked at: "units.txt" in the
    // first root wins over "units.json" in the second.
    static const char* kExtensions[] = {"", ".json", ".xml", ".txt"};
    const bool hasExt = NameHasExtension(path);
    // Plain strings and stat: every asset is looked up a few times, and building the
    // candidates as paths cost more than the look itself.
    std::string candidate;
    for (auto& root : _roots) {
        // A root that is not there (an uninstalled game's share folder) costs one look, not four.
        if (!StatIs(root.native(), S_IFDIR)) continue;
        for (const char* ext : kExtensions) {
            // A name that already has an extension is tried only as it stands.
            if (hasExt && *ext) continue;
            candidate = root.native();
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            candidate += path;
            candidate += ext;
            if (StatIs(candidate, S_IFREG)) return fs::path(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
    // An override is matched by the exact string given, before any path check or extension search,
    // so "units" and "units.json" are separate keys.
    if (auto it = _overrides.find(path); it != _overrides.end()) return it->second;
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return ReadWholeFile(*file);
}

bool Resources::Exists(const std::string& path) const {
    return _overrides.count(path) != 0 || Resolve(path).has_value();
}

// Returns names with the folder in front, so they can be passed back to LoadText. Overrides are
// not listed, and an empty folder means the root itself.
std::vector<std::string> Resources::List(const std::string& folder) const {
    std::vector<std::string> out;
    if (!folder.empty() && !IsSafePath(folder)) return out;
    for (auto& root : _roots) {
        std::error_code ec;
        fs::path dir = folder.empty() ? root : root / folder;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            out.push_back((folder.empty() ? "" : folder + "/") + entry.path().filename().string());
        }
        // Only the first root that has the folder is listed; the roots are not merged.
        break;
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const nlohmann::json> Resources::ParseCached(const std::string& path,
                                                             const std::string& text,
                                                             const std::string& fileName) const {
    // Comparing the whole text means a changed file or override under the same path is parsed
    // anew.
    if (auto it = _parsed.find(path); it != _parsed.end() && it->second.text == text)
        return it->second.doc;
    auto doc = ParseJson(text, fileName, _log);
    if (!doc) {
        // Drops the document of the earlier text, so bad text is parsed and logged again on each
        // call. Callers still holding the old document keep it alive through their shared pointer.
        _parsed.erase(path);
        return nullptr;
    }
    auto shared = std::make_shared<const nlohmann::json>(std::move(*doc));
    _parsed[path] = {text, shared};
    return shared;
}

void Resources::SetOverride(const std::string& path, std::string text) {
    _overrides[path] = std::move(text);
}

std::vector<fs::path> Resources::DefaultRoots(const std::string& dataFlag, const fs::path& exeDir) {
    // A given data folder replaces the default roots entirely, so nothing falls back to them.
    if (!dataFlag.empty()) return {fs::path(dataFlag)};
    std::vector<fs::path> roots;
    roots.push_back(exeDir / "assets");
    // An installed game reads its installed assets, not the tree it was built from.
    roots.push_back(exeDir.parent_path() / LINEHOLDS_INSTALL_DATADIR);
    roots.push_back(fs::path(LINEHOLDS_SOURCE_ASSETS));
    return roots;
}

std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& fileName,
                                        LogSink& log) {
    // An empty result here is not yet an error: the full parser then decides and supplies the
    // message.
    if (auto plain = ParsePlainJson(text)) return plain;
    // parse_error is caught ahead of its base class because it carries the byte offset needed for
    // a position.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Work out line and column from the byte offset of the error.
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i < e.byte - 1 && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::ostringstream msg;
        msg << fileName << ":" << line << ":" << col << ": not valid JSON (" << e.what() << ")";
        log.Write(LogType::Error, msg.str());
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // Numbers out of range and the like: valid syntax, unusable content.
        log.Write(LogType::Error, fileName + ": not usable JSON (" + e.what() + ")");
        return std::nullopt;
    }
}

}  // namespace engine
