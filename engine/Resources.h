#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class LogSink;

// Text assets by resource path ("Level/3", "strings-en.xml"), looked up in the
// asset roots in order. A path without an extension also matches .json and .xml.
class Resources {
public:
    Resources(std::vector<std::filesystem::path> roots, LogSink& log);

    // The first root that exists is the main asset folder; empty if none does.
    std::filesystem::path MainRoot() const;
    const std::vector<std::filesystem::path>& Roots() const { return _roots; }

    std::optional<std::string> LoadText(const std::string& path) const;
    bool Exists(const std::string& path) const;
    // Where a path resolves on disk, if it does.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;
    // Files directly below a folder of the assets, as resource paths.
    std::vector<std::string> List(const std::string& folder) const;

    // The parsed JSON of an asset's text, parsed again only when the text under that
    // path changed since the last call (the caller reads the text each time, so an edited
    // file or an override is seen): a battle builds the same behaviour tree for each of
    // its camps. Nothing, after one logged line, when the text is not valid JSON.
    std::shared_ptr<const nlohmann::json> ParseCached(const std::string& path,
                                                      const std::string& text,
                                                      const std::string& fileName) const;

    // In-memory assets that shadow the folders (tests and tools).
    void SetOverride(const std::string& path, std::string text);
    void ClearOverrides() { _overrides.clear(); }

    // Absolute paths and ".." are refused: asset paths come from data files.
    static bool IsSafePath(const std::string& path);

    // The folders the game looks in: --data, else assets/ beside the binary, the
    // installed share folder next to it, then the source tree it was built from.
    static std::vector<std::filesystem::path> DefaultRoots(const std::string& dataFlag,
                                                           const std::filesystem::path& exeDir);

private:
    std::vector<std::filesystem::path> _roots;
    LogSink& _log;
    std::map<std::string, std::string> _overrides;
    struct Parsed {
        std::string text;
        std::shared_ptr<const nlohmann::json> doc;
    };
    mutable std::map<std::string, Parsed> _parsed;
};

// Parses JSON text; on a syntax error writes one line naming the file with the
// line and column and returns nothing.
std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& fileName,
                                        LogSink& log);

}  // namespace engine
