#include "engine/Resources.h"

#include <algorithm>
#include <sstream>

#include "BuildInfo.h"
#include "engine/FileIO.h"
#include "engine/LogSink.h"
#include "engine/PlainJson.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> roots, LogSink& log)
    : _roots(std::move(roots)), _log(log) {}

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
    for (auto& part : p) {
        if (part == "..") return false;
    }
    return path.find('\0') == std::string::npos;
}

std::optional<fs::path> Resources::Resolve(const std::string& path) const {
    if (!IsSafePath(path)) return std::nullopt;
    static const char* kExtensions[] = {"", ".json", ".xml", ".txt"};
    const bool hasExt = fs::path(path).has_extension();
    for (auto& root : _roots) {
        std::error_code ec;
        // A root that is not there (an uninstalled game's share folder) costs one look, not four.
        if (!fs::is_directory(root, ec)) continue;
        for (const char* ext : kExtensions) {
            if (hasExt && *ext) continue;
            fs::path candidate = root / (path + ext);
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
    if (auto it = _overrides.find(path); it != _overrides.end()) return it->second;
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return ReadWholeFile(*file);
}

bool Resources::Exists(const std::string& path) const {
    return _overrides.count(path) != 0 || Resolve(path).has_value();
}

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
        break;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Resources::SetOverride(const std::string& path, std::string text) {
    _overrides[path] = std::move(text);
}

std::vector<fs::path> Resources::DefaultRoots(const std::string& dataFlag, const fs::path& exeDir) {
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
    if (auto plain = ParsePlainJson(text)) return plain;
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
