#include "main/CoreAssets.h"

#include <cctype>

#include "battle/ActorConfig.h"
#include "battle/ActorPerfabConfig.h"
#include "engine/BehaviorTree.h"
#include "engine/Engine.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"

namespace {

// Loads the asset the way the game does; what goes wrong is in the log.
struct CoreAsset {
    const char* path;
    void (*load)(const char* path);
};

template <class T>
void LoadConfig(const char*) {
    T::Instance();
}

void LoadTree(const char* path) {
    engine::BehaviorTree tree;
    tree.SetAsset(path);
}

constexpr CoreAsset CoreAssets[] = {
    {"ActorConfig", LoadConfig<ActorConfig>}, {"ActorPerfabConfig", LoadConfig<ActorPerfabConfig>},
    {"GoodsConfig", LoadConfig<GoodsConfig>}, {"PropConfig", LoadConfig<PropConfig>},
    {"BehaviorTrees/CampTree", LoadTree},     {"BehaviorTrees/TowerTree", LoadTree},
};

}  // namespace

const std::vector<std::string>& CoreAssetPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const CoreAsset& a : CoreAssets) out.emplace_back(a.path);
        return out;
    }();
    return paths;
}

std::optional<std::string> CheckCoreAssets(engine::Engine& eng) {
    auto& log = eng.log();
    for (const CoreAsset& a : CoreAssets) {
        const std::string path = a.path;
        const std::string name = path.substr(path.rfind('/') + 1) + ".json";
        // Where it is, worked out only for the message.
        const auto stop = [&](const std::string& why) {
            const auto file = eng.resources().Resolve(path);
            const std::string where =
                (file ? *file : eng.resources().MainRoot() / (path + ".json")).string();
            return "the core asset " + where + " " + why;
        };
        if (!eng.resources().Exists(path))
            return stop("is missing (reinstall the game, or point --data at its assets)");
        // Quietly: the message below says it once, the log lines would say it again.
        const bool echo = log.Echo();
        log.SetEcho(false);
        const std::size_t before = log.Lines().size();
        a.load(a.path);
        log.SetEcho(echo);
        for (std::size_t i = before; i < log.Lines().size(); ++i) {
            const engine::LogLine& line = log.Lines()[i];
            if (line.type != engine::LogType::Error)
                continue;  // a warning (a field ignored) still plays
            std::string why = line.text;
            // "ActorConfig.json: field 'x': ..." or "ActorConfig.json:3:5: not valid JSON ...": the
            // file is named above.
            for (const std::string& prefix :
                 {name + ": ", name + ":", path + ".json: ", path + ".json:"}) {
                if (why.rfind(prefix, 0) == 0) {
                    why.erase(0, prefix.size());
                    break;
                }
            }
            if (auto tail = why.find("; using the default"); tail != std::string::npos)
                why.erase(tail);
            // "3:5: not valid JSON (the parser's own words)": where, in words.
            if (auto colon = why.find(':'), rest = why.find(": not valid JSON");
                colon != std::string::npos && rest != std::string::npos && colon < rest &&
                std::isdigit(static_cast<unsigned char>(why[0])))
                why = "is not valid JSON at line " + why.substr(0, colon) + ", column " +
                      why.substr(colon + 1, rest - colon - 1);
            else
                why = "cannot be used: " + why;
            return stop(why);
        }
    }
    return std::nullopt;
}
